# Compiles assets/music/sid/tuneNN.sng into OUT_DIR/tuneNN.sid; with COMPARE_DIR set, every file
# made must equal the one there.
# cmake -DSIDC=sidc -DTASS=64tass -DSOURCE_DIR=dir -DOUT_DIR=dir -DWORK_DIR=dir [-DCOMPARE_DIR=dir] -P this
foreach(var SIDC TASS SOURCE_DIR OUT_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_tunes: ${var} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY ${OUT_DIR} ${WORK_DIR})
file(GLOB sources ${SOURCE_DIR}/tune*.sng)
list(SORT sources)
foreach(src ${sources})
  get_filename_component(stem ${src} NAME_WE)
  execute_process(COMMAND ${SIDC} --tass ${TASS} --driver ${SOURCE_DIR}/driver.asm --work ${WORK_DIR}
                          ${src} ${OUT_DIR}/${stem}.sid
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make_tunes: compiling ${stem} failed")
  endif()
  if(DEFINED COMPARE_DIR)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT_DIR}/${stem}.sid ${COMPARE_DIR}/${stem}.sid
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "make_tunes: ${stem}.sid differs from the committed file; run `make assets`")
    endif()
  endif()
endforeach()
