# Builds TARGET in BUILD_DIR and passes only when the link fails because
# SYMBOL is undefined: a build that succeeds, or fails for another reason (a
# compile error, a missing file), fails the test.
#   cmake -DBUILD_DIR=<dir> -DTARGET=<target> -DSYMBOL=<name> -P expect_link_error.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "${TARGET} linked: the call to ${SYMBOL} went unnoticed\n${out}")
endif()
# Only the linker names an undefined symbol, so a match means the sources
# compiled and the link was refused.
if(NOT out MATCHES "undefined (reference to|symbol:) [`']?${SYMBOL}")
  message(FATAL_ERROR "${TARGET} failed, but not for want of ${SYMBOL}:\n${out}")
endif()
message(STATUS "${TARGET} failed to link as it must: ${SYMBOL} is undefined")
