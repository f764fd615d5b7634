# The layer check run on a small tree with wrong includes: it must fail and
# name each wrong include with its file and line.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${FIXTURE} -P ${CHECK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "the layer check passed a tree with wrong includes:\n${all}")
endif()
foreach(expected
    "src/low/wrong.cpp:1: low/ may not include side1/c.h: side1/ lies above low/"
    "src/low/wrong.cpp:4: low/ may not include high/b.h: high/ lies above low/"
    "src/side1/c.h:2: side1/ may not include side2/d.h: side2/ is on the same level as side1/"
    "src/side2/d.h:2: the system includes no Qt (QString)"
    "layer check: 4 wrong include(s)")
  string(FIND "${all}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the layer check did not say \"${expected}\":\n${all}")
  endif()
endforeach()
string(FIND "${all}" "src/high/" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the layer check refused a right include:\n${all}")
endif()
