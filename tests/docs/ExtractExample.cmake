# cmake -DREADME=<README.md> -DOUT=<file> -P ExtractExample.cmake
# Writes the program between the README's example markers, without its
# fence lines, to OUT; OUT is left untouched when it already holds it, so
# that an edit elsewhere in the README compiles nothing again.
file(READ "${README}" text)
string(FIND "${text}" "<!-- example:begin -->" begin)
string(FIND "${text}" "<!-- example:end -->" end)
if(begin EQUAL -1 OR end EQUAL -1 OR end LESS begin)
  message(FATAL_ERROR "${README}: no <!-- example:begin --> ... <!-- example:end --> block")
endif()
string(SUBSTRING "${text}" ${begin} -1 text)
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${text}" 0 ${length} text)
# The block is the marker line, the opening fence, the program and the
# closing fence.
string(REGEX REPLACE "^<!-- example:begin -->\n```cpp\n" "" program "${text}")
string(REGEX REPLACE "```\n$" "" program "${program}")
if(program STREQUAL text)
  message(FATAL_ERROR "${README}: the example is not one ```cpp fenced block")
endif()
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL program)
  file(WRITE "${OUT}" "${program}")
endif()
