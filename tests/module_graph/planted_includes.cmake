# The module order check on copies of the tree: it passes on the copy as it is, and fails on one
# with a planted upward include (music/ -> intro/) and on one where a platform implementation
# includes another. Run with -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder>.
cmake_minimum_required(VERSION 3.25)
set(check ${SOURCE_DIR}/cmake/CheckModuleGraph.cmake)

# Copies src/ and doc/ to WORK_DIR/<name>, appends line to the copy's file, runs the check and
# leaves its result in <name>_rc and its messages in <name>_out.
function(check_copy name file line)
  set(tree ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  file(COPY ${SOURCE_DIR}/src ${SOURCE_DIR}/doc DESTINATION ${tree} PATTERN "*.png" EXCLUDE)
  if(file)
    if(NOT EXISTS ${tree}/${file})
      message(FATAL_ERROR "${file} is not in the tree: plant the line in another file")
    endif()
    file(APPEND ${tree}/${file} "${line}\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${check} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${name}_rc ${rc} PARENT_SCOPE)
  set(${name}_out "${out}${err}" PARENT_SCOPE)
endfunction()

check_copy(untouched "" "")
if(NOT untouched_rc EQUAL 0)
  message(FATAL_ERROR "the check fails on the unchanged tree:\n${untouched_out}")
endif()

set(failures)
foreach(plant
    "upward|src/music/music.cpp|#include \"intro/intro.h\"|src/music/music.cpp includes intro/intro.h"
    "same_layer|src/display/skins.cpp|#include \"content/issue_content.h\"|src/display/skins.cpp includes content/issue_content.h"
    "platforms|src/platform/headless/headless_platform.cpp|#include \"platform/sdl/sharp_scaler.h\"|platform implementations never include each other"
    "comment|src/platform/platform.h|// a plain comment|module order kept")
  string(REPLACE "|" ";" parts "${plant}")
  list(GET parts 0 name)
  list(GET parts 1 file)
  list(GET parts 2 line)
  list(GET parts 3 expected)
  check_copy(${name} ${file} "${line}")
  if(name STREQUAL "comment")
    # A comment is no include: the copy still passes.
    if(NOT ${name}_rc EQUAL 0)
      list(APPEND failures "${name}: failed on a comment:\n${${name}_out}")
    endif()
  elseif(${name}_rc EQUAL 0)
    list(APPEND failures "${name}: '${line}' in ${file} passed the check")
  elseif(NOT "${${name}_out}" MATCHES "${expected}")
    list(APPEND failures "${name}: failed without naming '${expected}':\n${${name}_out}")
  endif()
endforeach()

# A module folder the order does not list is refused.
check_copy(new_module "" "")
file(MAKE_DIRECTORY ${WORK_DIR}/new_module/src/extras)
file(WRITE ${WORK_DIR}/new_module/src/extras/extras.h "#pragma once\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR}/new_module -P ${check} RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT "${out}${err}" MATCHES "src/extras/ is not in the module order")
  list(APPEND failures "new_module: an unlisted folder was not refused:\n${out}${err}")
endif()

if(failures)
  list(JOIN failures "\n" shown)
  message(FATAL_ERROR "${shown}")
endif()
message(STATUS "the module order check refuses every planted include")
