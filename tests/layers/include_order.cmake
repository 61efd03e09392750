# Builds each probe of the layer order (tests/CMakeLists.txt): one include compiled as a file of
# a layer. A header of the layer or of one it uses must be found; any other must fail the build
# there, not found.
# usage: cmake -DBUILD_DIR=DIR -DCONFIG=CONFIG "-DPROBES=TARGET|LAYER|HEADER|found-or-missing;..."
#        -P include_order.cmake
set(failures 0)
foreach(probe IN LISTS PROBES)
  string(REPLACE "|" ";" fields "${probe}")
  list(GET fields 0 target)
  list(GET fields 1 layer)
  list(GET fields 2 header)
  list(GET fields 3 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --config ${CONFIG} --target ${target}
                  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  string(REPLACE "." "\\." header_pattern "${header}")
  set(what "a file of ${layer} that includes ${header}")
  if(expected STREQUAL "found")
    if(NOT status EQUAL 0)
      message("FAIL: ${what} does not build:\n${log}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(status EQUAL 0)
    message("FAIL: ${what} builds, though ${layer} does not use that layer")
    math(EXPR failures "${failures} + 1")
  elseif(NOT log MATCHES "${header_pattern}'?:? (No such file|file not found)")
    message("FAIL: ${what} fails for another reason than the header:\n${log}")
    math(EXPR failures "${failures} + 1")
  else()
    message("${what}: not found, as it must be")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) against the layer order")
endif()
