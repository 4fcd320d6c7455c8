# Run by ctest: proves that the sources of a folder include the project's
# headers only from the folders they may use. The wizard, for one, is a
# client of the workbook API: the engine's inner layers are the API's
# business, and a wizard that reached them would tie itself to what the API
# is free to change.
#   -DFOLDER=<folder whose files are read, recursively>
#   -DTOP=<the source tree's top, which the include names start from>
#   -DALLOWED=<prefixes of the project's headers the folder may include>
#   -DFILES=<patterns of the files read> (default: *.h;*.cpp)
#   -DJUDGED=<prefixes of the headers judged> (default: every header of
#     the project; the others may be included freely)
# Each fault names the file and the line of its include.
cmake_policy(SET CMP0007 NEW)
foreach(var FOLDER TOP ALLOWED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckIncludeRoots.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT DEFINED FILES)
  set(FILES "*.h;*.cpp")
endif()
if(NOT DEFINED JUDGED)
  set(JUDGED "")
endif()

# AResult: whether AHeader starts with one of the prefixes that follow.
function(starts_with_one AResult AHeader)
  foreach(prefix IN LISTS ARGN)
    string(FIND "${AHeader}" "${prefix}" at)
    if(at EQUAL 0)
      set(${AResult} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${AResult} FALSE PARENT_SCOPE)
endfunction()

set(patterns "")
foreach(pattern IN LISTS FILES)
  list(APPEND patterns "${FOLDER}/${pattern}")
endforeach()
file(GLOB_RECURSE sources ${patterns})
set(faults "")
set(checked 0)
foreach(source IN LISTS sources)
  # Every line, the empty ones too, so that the count gives line numbers.
  file(STRINGS "${source}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">]")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    # Only the project's own headers are judged (the system's and Qt's
    # are not in the source tree), and of those the ones asked for.
    if(NOT EXISTS "${TOP}/${header}")
      continue()
    endif()
    if(JUDGED)
      starts_with_one(judged "${header}" ${JUDGED})
      if(NOT judged)
        continue()
      endif()
    endif()
    math(EXPR checked "${checked} + 1")
    starts_with_one(allowed "${header}" ${ALLOWED})
    if(NOT allowed)
      file(RELATIVE_PATH where "${TOP}" "${source}")
      string(APPEND faults "\n  ${where}:${number}: includes ${header}")
    endif()
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "No include of the project's headers found under ${FOLDER}: the check reads nothing")
endif()
if(faults)
  message(FATAL_ERROR "Headers outside ${ALLOWED}:${faults}")
endif()
message(STATUS "${checked} includes of the project's headers, all from ${ALLOWED}")
