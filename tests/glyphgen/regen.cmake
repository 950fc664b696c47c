# Regenerates the glyph sheet into the build tree and compares it byte for byte with the committed files.
file(MAKE_DIRECTORY ${OUT_DIR})
execute_process(COMMAND ${GLYPHGEN} build ${SOURCE_DIR}/assets/font/glyphs.txt ${OUT_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "glyphgen failed: ${rc}")
endif()
foreach(f glyphs.idx glyphs.pal glyphs-preview.png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT_DIR}/${f} ${SOURCE_DIR}/assets/font/${f}
                  RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "assets/font/${f} differs from what glyphgen makes; run `make assets`")
  endif()
endforeach()
