# Run by ctest: proves that a library's include path hides the layers above
# it. Preprocesses one small source per header with the include folders of
# the lower library (LOWER_DIRS) and of an upper one (UPPER_DIRS):
#   -DCXX=<compiler> -DLOWER_DIRS=<dirs> -DUPPER_DIRS=<dirs>
#   -DOWN=<headers the lower library sees>
#   -DABOVE=<headers it must not see; the upper library sees them>
#   -DWORK=<scratch folder>
foreach(var CXX LOWER_DIRS UPPER_DIRS OWN ABOVE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckLayer.cmake: ${var} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY "${WORK}")

# Preprocesses a source including <headers> with the folders <dirs>; sets
# <result> to the compiler's exit code and <output> to its messages.
function(preprocess result output dirs)
  set(text "")
  foreach(h IN LISTS ARGN)
    string(APPEND text "#include \"${h}\"\n")
  endforeach()
  string(MD5 name "${text}")
  file(WRITE "${WORK}/${name}.cpp" "${text}")
  set(flags)
  foreach(d IN LISTS dirs)
    list(APPEND flags "-I${d}")
  endforeach()
  execute_process(COMMAND "${CXX}" -std=c++20 -E -o /dev/null ${flags} "${WORK}/${name}.cpp"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} "${rc}" PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

preprocess(rc out "${LOWER_DIRS}" ${OWN})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The lower layer does not see its own headers ${OWN}:\n${out}")
endif()
preprocess(rc out "${UPPER_DIRS}" ${ABOVE})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The upper layer does not see its headers ${ABOVE}:\n${out}")
endif()
foreach(h IN LISTS ABOVE)
  preprocess(rc out "${LOWER_DIRS}" "${h}")
  if(rc EQUAL 0)
    message(FATAL_ERROR "The lower layer sees ${h}, a header of a layer above it")
  endif()
  string(FIND "${out}" "${h}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Including ${h} failed, but not for want of the header:\n${out}")
  endif()
endforeach()
message(STATUS "Headers above the layer are out of its reach: ${ABOVE}")
