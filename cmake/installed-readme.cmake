# Writes the README as installed: without the parts about the source tree
# (building, the example, the pictures, development), which name files the
# installed tool does not have. Each such part stands between a line
# "<!-- source tree -->" and a line "<!-- /source tree -->".
# Run with -DINPUT=README.md -DOUTPUT=file.
cmake_minimum_required(VERSION 3.25)
file(READ "${INPUT}" text)
set(open "<!-- source tree -->\n")
set(close "<!-- /source tree -->\n")
string(LENGTH "${close}" close_length)
while(TRUE)
  string(FIND "${text}" "${open}" start)
  if(start EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${text}" ${start} -1 rest)
  string(FIND "${rest}" "${close}" length)
  if(length EQUAL -1)
    message(FATAL_ERROR "${INPUT}: a source tree part without its end")
  endif()
  math(EXPR after "${start} + ${length} + ${close_length}")
  string(SUBSTRING "${text}" 0 ${start} before)
  string(SUBSTRING "${text}" ${after} -1 rest)
  # The empty line after the part goes with it.
  string(REGEX REPLACE "^\n" "" rest "${rest}")
  set(text "${before}${rest}")
endwhile()
if(text MATCHES "source tree -->")
  message(FATAL_ERROR "${INPUT}: a source tree end without its start")
endif()
file(WRITE "${OUTPUT}" "${text}")
