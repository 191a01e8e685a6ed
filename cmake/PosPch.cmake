# The batched build's precompiled headers (POS_PRECOMPILED_HEADERS with
# POS_UNITY_BUILD, CI's cold build). Most of a unit's compile time goes to
# parsing the Qt, standard and gtest headers (QString alone takes more than a
# second, QThread, which the sale data module brings in, more than half a
# second), and in the libraries whose sources keep helpers of the same name
# the batches stay small, so without them every unit parses those headers
# again. Each kind of target below shares one precompiled header made once, by
# its first target, with the compile options they all share (the compiler
# refuses a precompiled header made with a macro it reads defined otherwise,
# an error with the warnings as errors: hence the two kinds of forms tests).
# The headers are the outside ones only, so no source sees a declaration of
# the project it does not include itself.
#
#   core     the logic libraries (Qt Core and Sql)
#   forms    the forms libraries and the program's wiring (and Qt Widgets)
#   tests    the test executables of the logic (and gtest)
#   gui      the test executables of the forms (and Qt Test)
#   guibare  those of them that do without Qt Test
set(_pos_pch_core <QString> <QStringList> <QList> <QHash> <QSet> <QVariant> <QByteArray> <QDate> <QDateTime> <QDir>
  <QDirIterator> <QFile> <QFileInfo> <QTemporaryDir> <QTextStream> <QRegularExpression> <QLocale> <QObject> <QPointer>
  <QCoreApplication> <QProcess> <QThread> <QDeadlineTimer> <QSqlQuery> <QSqlError> <algorithm> <cmath> <functional>
  <memory> <optional> <vector>)
set(_pos_pch_forms ${_pos_pch_core} <QApplication> <QDialog> <QWidget> <QLabel> <QPushButton> <QToolButton> <QLineEdit>
  <QComboBox> <QCheckBox> <QVBoxLayout> <QHBoxLayout> <QGridLayout> <QFormLayout> <QKeyEvent> <QTimer> <QFrame>
  <QHeaderView> <QTableView> <QPlainTextEdit> <QAction>)
set(_pos_pch_tests ${_pos_pch_core} <gtest/gtest.h> ${CMAKE_SOURCE_DIR}/tests/support/QtPrinters.h)
set(_pos_pch_guibare ${_pos_pch_forms} <gtest/gtest.h> ${CMAKE_SOURCE_DIR}/tests/support/QtPrinters.h)
set(_pos_pch_gui ${_pos_pch_guibare} <QTest>)

# The kind of a batched target, empty for one that makes its own way (the
# mail library reaches Qt Core alone).
function(_pos_pch_kind target out)
  get_property(_core GLOBAL PROPERTY POS_CORE_LIBRARIES)
  get_property(_forms GLOBAL PROPERTY POS_FORMS_LIBRARIES)
  get_target_property(_links ${target} LINK_LIBRARIES)
  pos_link_closure(${target} _closure)
  set(_kind "")
  if(target IN_LIST _core AND "Qt6::Sql" IN_LIST _closure)
    set(_kind core)
  elseif(target IN_LIST _forms)
    set(_kind forms)
  elseif(target MATCHES "_tests$" AND "pos_test_main_gui" IN_LIST _links AND "Qt6::Test" IN_LIST _closure)
    set(_kind gui)
  elseif(target MATCHES "_tests$" AND "pos_test_main_gui" IN_LIST _links)
    set(_kind guibare)
  elseif(target MATCHES "_tests$" AND "pos_test_main" IN_LIST _links)
    set(_kind tests)
  endif()
  set(${out} ${_kind} PARENT_SCOPE)
endfunction()

get_property(_batched GLOBAL PROPERTY POS_BATCHED_TARGETS)
foreach(_t IN LISTS _batched)
  _pos_pch_kind(${_t} _kind)
  if(NOT _kind)
    continue()
  endif()
  # A precompiled header is used only when it comes first: the tests' printers
  # (included into every test source) come with it instead.
  if(_kind MATCHES "^(tests|gui|guibare)$")
    get_target_property(_options ${_t} COMPILE_OPTIONS)
    list(FIND _options ${CMAKE_SOURCE_DIR}/tests/support/QtPrinters.h _at)
    if(_at GREATER 0)
      math(EXPR _before "${_at} - 1")
      list(REMOVE_AT _options ${_before} ${_at})
      set_target_properties(${_t} PROPERTIES COMPILE_OPTIONS "${_options}")
    endif()
  endif()
  if(DEFINED _pos_pch_maker_${_kind})
    set_target_properties(${_t} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${_pos_pch_maker_${_kind}})
  else()
    set(_pos_pch_maker_${_kind} ${_t})
    target_precompile_headers(${_t} PRIVATE ${_pos_pch_${_kind}})
  endif()
endforeach()
