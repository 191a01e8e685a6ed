# Run after a test executable is built: lists its cases and writes one ctest
# test per test suite (a fixture, or a parameterised suite with its values),
# so a suite's cases share one process, one Qt application and one start of
# the database engine. A suite of more than CHUNK cases is cut into parts of
# at most CHUNK cases (named "<suite>#1", "<suite>#2"...), so no single test
# holds up a run on few cores. gtest prints the name of every case that
# fails, so ctest's output on failure still names it.
#
#   cmake -D EXE=<executable> -D OUT=<ctest file> -D PREFIX=<folder>
#         -D LABEL=<label> -D TIMEOUT=<seconds> -D CHUNK=<cases>
#         -D CASE_TIMEOUT=<seconds one case may run>
#         [-D PER_CASE=<suite,suite...>] -P GTestSuites.cmake
#
# PER_CASE names suites whose cases each need a process of their own; the
# reason is written where that list is made.
cmake_minimum_required(VERSION 3.20)

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE _out
  ERROR_VARIABLE _err
  RESULT_VARIABLE _rc
  TIMEOUT 120)
if(NOT _rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${_rc}):\n${_out}\n${_err}")
endif()

string(REPLACE "," ";" PER_CASE "${PER_CASE}")

# Suites in the order gtest lists them, each with its runnable cases.
set(_suites "")
string(REPLACE ";" "\\;" _out "${_out}")
string(REPLACE "\n" ";" _lines "${_out}")
set(_suite "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    set(_suite "${CMAKE_MATCH_1}")
    if(NOT _suite MATCHES "(^|/)DISABLED_")
      list(APPEND _suites "${_suite}")
      set("_cases_${_suite}" "")
    endif()
  elseif(_line MATCHES "^  ([^ #]+)" AND _suite)
    set(_case "${CMAKE_MATCH_1}")
    if(NOT _case MATCHES "^DISABLED_" AND NOT _suite MATCHES "(^|/)DISABLED_")
      list(APPEND "_cases_${_suite}" "${_case}")
    endif()
  endif()
endforeach()

set(_script "")
set(_count 0)
macro(_add_test name filter cost)
  string(APPEND _script
    "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES LABELS ${LABEL} TIMEOUT ${TIMEOUT} COST ${cost}"
    " ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen;POS_TEST_CASE_TIMEOUT=${CASE_TIMEOUT}]==])\n")
endmacro()

foreach(_suite IN LISTS _suites)
  set(_cases ${_cases_${_suite}})
  list(LENGTH _cases _n)
  if(_n EQUAL 0)
    continue()
  endif()
  math(EXPR _count "${_count} + ${_n}")
  if(_suite IN_LIST PER_CASE)
    foreach(_case IN LISTS _cases)
      _add_test("${PREFIX}/${_suite}.${_case}" "${_suite}.${_case}" 1)
    endforeach()
  elseif(_n LESS_EQUAL CHUNK)
    _add_test("${PREFIX}/${_suite}" "${_suite}.*" ${_n})
  else()
    # Parts of nearly equal size, in the listed order.
    math(EXPR _parts "(${_n} + ${CHUNK} - 1) / ${CHUNK}")
    set(_part 1)
    set(_filter "")
    set(_in 0)
    set(_i 0)
    foreach(_case IN LISTS _cases)
      math(EXPR _end "(${_n} * ${_part} + ${_parts} - 1) / ${_parts}")
      if(_filter)
        string(APPEND _filter ":")
      endif()
      string(APPEND _filter "${_suite}.${_case}")
      math(EXPR _in "${_in} + 1")
      math(EXPR _i "${_i} + 1")
      if(_i EQUAL _end)
        _add_test("${PREFIX}/${_suite}#${_part}" "${_filter}" ${_in})
        math(EXPR _part "${_part} + 1")
        set(_filter "")
        set(_in 0)
      endif()
    endforeach()
  endif()
endforeach()

string(PREPEND _script "# ${_count} cases of ${EXE}\n")
file(WRITE "${OUT}" "${_script}")
