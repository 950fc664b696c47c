# quill_embed(TARGET t SYMBOL name FILE path): links the bytes of a file into target t.
# C++ sees them as `extern "C" const unsigned char name[], name_end[];` (size = name_end - name).
function(quill_embed)
  cmake_parse_arguments(E "" "TARGET;SYMBOL;FILE" "" ${ARGN})
  get_filename_component(abs ${E_FILE} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
  set(out ${CMAKE_BINARY_DIR}/embed/${E_SYMBOL}.S)
  file(WRITE ${out}.in
"    .section .rodata
    .balign 16
    .global ${E_SYMBOL}
    .type ${E_SYMBOL}, @object
${E_SYMBOL}:
    .incbin \"${abs}\"
    .global ${E_SYMBOL}_end
${E_SYMBOL}_end:
    .byte 0
    .section .note.GNU-stack,\"\",@progbits
")
  configure_file(${out}.in ${out} COPYONLY)
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS ${abs})
  target_sources(${E_TARGET} PRIVATE ${out})
endfunction()
