# quill_embed(TARGET t SYMBOL name FILE path): links the bytes of a file into target t.
# C++ sees them as `extern "C" const unsigned char name[], name_end[];` (size = name_end - name).
# ELF and PE/COFF (the Windows edition) differ in the read-only section's name and in the
# directives only ELF has (symbol types, the note that the stack is not executable).
function(quill_embed)
  cmake_parse_arguments(E "" "TARGET;SYMBOL;FILE" "" ${ARGN})
  get_filename_component(abs ${E_FILE} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
  set(out ${CMAKE_BINARY_DIR}/embed/${E_SYMBOL}.S)
  if(WIN32)
    set(section ".section .rdata,\"dr\"")
    set(type "")
    set(tail "")
  else()
    set(section ".section .rodata")
    set(type "    .type ${E_SYMBOL}, @object\n")
    set(tail "    .section .note.GNU-stack,\"\",@progbits\n")
  endif()
  file(WRITE ${out}.in
"    ${section}
    .balign 16
    .global ${E_SYMBOL}
${type}${E_SYMBOL}:
    .incbin \"${abs}\"
    .global ${E_SYMBOL}_end
${E_SYMBOL}_end:
    .byte 0
${tail}")
  configure_file(${out}.in ${out} COPYONLY)
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS ${abs})
  target_sources(${E_TARGET} PRIVATE ${out})
endfunction()
