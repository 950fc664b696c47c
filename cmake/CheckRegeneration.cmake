# Script for regeneration tests: runs TOOL, then fails unless the files it wrote into OUT equal the
# committed ones in COMMITTED.
#   TOOL   the generator
#   ARGS   its arguments separated by "|", where <OUT> stands for the output folder (default
#          "<INPUT>|<OUT>", with <INPUT> standing for INPUT)
#   FILES  the names to compare (comma-separated), or
#   MATCH  a pattern: every file of OUT that matches it is compared, and at least one must exist
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
if(NOT DEFINED ARGS)
  set(ARGS "<INPUT>|<OUT>")
endif()
string(REPLACE "<INPUT>" "${INPUT}" ARGS "${ARGS}")
string(REPLACE "<OUT>" "${OUT}" ARGS "${ARGS}")
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${TOOL} ${args} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed (${rc})")
endif()
if(DEFINED MATCH)
  file(GLOB files RELATIVE ${OUT} ${OUT}/${MATCH})
  if(NOT files)
    message(FATAL_ERROR "${TOOL} wrote no ${MATCH} into ${OUT}")
  endif()
else()
  string(REPLACE "," ";" files "${FILES}")
endif()
foreach(name ${files})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name} ${COMMITTED}/${name} RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${name} differs from the committed file in ${COMMITTED}: run `make assets` and commit")
  endif()
endforeach()
