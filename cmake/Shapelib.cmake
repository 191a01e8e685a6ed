# shapelib's DBF API (Debian: libshp-dev), for the dBASE files the program
# writes. Included by each library that links it; makes the imported target
# Shapelib::shp once.
include_guard(GLOBAL)
find_path(SHAPELIB_INCLUDE_DIR shapefil.h)
find_library(SHAPELIB_LIBRARY NAMES shp)
if(NOT SHAPELIB_INCLUDE_DIR OR NOT SHAPELIB_LIBRARY)
  message(FATAL_ERROR "shapelib (shapefil.h and libshp) not found: install the package libshp-dev "
                      "(scripts/install-deps), or set SHAPELIB_INCLUDE_DIR and SHAPELIB_LIBRARY")
endif()
add_library(Shapelib::shp UNKNOWN IMPORTED GLOBAL)
set_target_properties(Shapelib::shp PROPERTIES IMPORTED_LOCATION "${SHAPELIB_LIBRARY}"
                                               INTERFACE_INCLUDE_DIRECTORIES "${SHAPELIB_INCLUDE_DIR}")
