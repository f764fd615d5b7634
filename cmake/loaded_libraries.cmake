# The libraries the program loads itself when a feature first needs them
# (src/libs): only their headers are used at build time. For each, the
# soname of the library found here (the file the program opens at run time)
# and the Debian package that ships it, given to the code as
# TALLUX_SONAME_<NAME> and TALLUX_PACKAGE_<NAME>, and written one per line
# ("soname package") to loaded-libraries.txt in the build tree, where the
# package script takes them as dependencies.
function(tallux_loaded_library target name libraries)
  list(GET libraries 0 library)  # the library itself (pkg-config names what it links after it)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${library}" OUTPUT_VARIABLE dump ERROR_QUIET)
  string(REGEX MATCH "SONAME +([^ \n]+)" _ "${dump}")
  set(soname "${CMAKE_MATCH_1}")
  if(soname STREQUAL "")
    message(FATAL_ERROR "${library}: no soname found (is ${CMAKE_OBJDUMP} there?)")
  endif()
  get_filename_component(dir "${library}" DIRECTORY)
  get_filename_component(real "${dir}/${soname}" REALPATH)
  set(package "${soname}")
  execute_process(COMMAND dpkg-query -S "${real}" OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    string(REGEX MATCH "^([^:,]+)" _ "${owner}")
    set(package "${CMAKE_MATCH_1}")
  else()
    execute_process(COMMAND dpkg-query -S "${dir}/${soname}" OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE rc)
    if(rc EQUAL 0)
      string(REGEX MATCH "^([^:,]+)" _ "${owner}")
      set(package "${CMAKE_MATCH_1}")
    endif()
  endif()
  target_compile_definitions(${target} PRIVATE TALLUX_SONAME_${name}="${soname}" TALLUX_PACKAGE_${name}="${package}")
  set_property(GLOBAL APPEND PROPERTY TALLUX_LOADED_LIBRARIES "${soname} ${package}")
endfunction()

function(tallux_write_loaded_libraries)
  get_property(lines GLOBAL PROPERTY TALLUX_LOADED_LIBRARIES)
  list(JOIN lines "\n" text)
  file(WRITE "${PROJECT_BINARY_DIR}/loaded-libraries.txt" "${text}\n")
endfunction()
