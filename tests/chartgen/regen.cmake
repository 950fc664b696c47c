# Writes the chart pages into the build tree and compares them byte for byte with the committed ones.
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
execute_process(COMMAND ${CHARTGEN} --releases ${SOURCE_DIR}/assets/issue/releases.csv
                        --notes ${SOURCE_DIR}/assets/issue/chartnotes --out ${OUT_DIR}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "chartgen failed: ${rc}")
endif()
file(GLOB made RELATIVE ${OUT_DIR} ${OUT_DIR}/*.txt)
list(LENGTH made count)
if(count EQUAL 0)
  message(FATAL_ERROR "chartgen wrote no pages")
endif()
foreach(f ${made})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT_DIR}/${f} ${SOURCE_DIR}/assets/issue/pages/${f}
                  RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "assets/issue/pages/${f} differs from what chartgen writes; run `make assets`")
  endif()
endforeach()
