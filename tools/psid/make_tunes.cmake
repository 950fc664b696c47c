# Makes the twelve placeholder intro tunes: assembles the routine once per tune and wraps it as PSID.
# cmake -DTASS=64tass -DPSID=path/to/psid -DSOURCE_DIR=assets/sid -DOUT_DIR=dir -DWORK_DIR=dir -P this
foreach(var TASS PSID SOURCE_DIR OUT_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_tunes: ${var} is not set")
  endif()
endforeach()

file(MAKE_DIRECTORY ${OUT_DIR} ${WORK_DIR})
file(STRINGS ${SOURCE_DIR}/tunes.txt lines REGEX "^[0-9]")
foreach(line ${lines})
  string(REGEX MATCHALL "[0-9]+" fields "${line}")
  list(GET fields 0 tune)
  list(GET fields 1 songs)
  list(GET fields 2 start)
  string(LENGTH "${tune}" digits)
  set(name "tune${tune}")
  if(digits EQUAL 1)
    set(name "tune0${tune}")
  endif()
  execute_process(
    COMMAND ${TASS} -q -D TUNE=${tune} -o ${WORK_DIR}/${name}.prg ${SOURCE_DIR}/placeholder.asm
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make_tunes: assembling tune ${tune} failed")
  endif()
  execute_process(
    COMMAND ${PSID} --init 0x1000 --play 0x1003 --songs ${songs} --start ${start}
            --name "Intro tune ${tune}" --author "The QUILLMERE crew" --released "2026 QUILLMERE"
            ${WORK_DIR}/${name}.prg ${OUT_DIR}/${name}.sid
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make_tunes: wrapping tune ${tune} failed")
  endif()
endforeach()

# With COMPARE_DIR set (the reproduction test), every tune made must equal the committed one.
if(DEFINED COMPARE_DIR)
  foreach(line ${lines})
    string(REGEX MATCH "^[0-9]+" tune "${line}")
    string(LENGTH "${tune}" digits)
    set(name "tune${tune}")
    if(digits EQUAL 1)
      set(name "tune0${tune}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT_DIR}/${name}.sid ${COMPARE_DIR}/${name}.sid
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "make_tunes: ${name}.sid differs from the committed file; run `make assets`")
    endif()
  endforeach()
endif()
