# The browser edition: core, the browser platform and the program compiled with emcc into
# index.html, index.js and index.wasm. Configured by cmake/web/build.sh (`make web`), which passes
# the prefix of the emcc-built libraries and the native build that holds the page compiler.
set(QUILL_WEB_LIBS "" CACHE PATH "Prefix of the emcc-built libxmp and libsidplay2")
set(QUILL_HOST_BUILD "" CACHE PATH "Native build directory with the page compiler")
if(NOT QUILL_WEB_LIBS OR NOT QUILL_HOST_BUILD)
  message(FATAL_ERROR "the browser edition is configured by cmake/web/build.sh")
endif()

add_compile_options(-Wall -Wextra)
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/src/platform/web/web_compat.h")
if(QUILL_WERROR)
  add_compile_options(-Werror)
endif()

# The page compiler runs on the build machine: the native build's.
add_executable(pagec IMPORTED)
set_target_properties(pagec PROPERTIES IMPORTED_LOCATION ${QUILL_HOST_BUILD}/tools/pagec/pagec)

# quill_embed(TARGET t SYMBOL name FILE path): the same symbols as the native build's embedding
# (`name` and `name_end`), in WebAssembly's assembler syntax.
function(quill_embed)
  cmake_parse_arguments(E "" "TARGET;SYMBOL;FILE" "" ${ARGN})
  get_filename_component(abs ${E_FILE} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
  file(SIZE ${abs} size)
  set(out ${CMAKE_BINARY_DIR}/embed/${E_SYMBOL}.S)
  file(WRITE ${out}.in
"    .section .rodata.${E_SYMBOL},\"\",@
    .p2align 4
    .globl ${E_SYMBOL}
    .type ${E_SYMBOL},@object
${E_SYMBOL}:
    .incbin \"${abs}\"
    .size ${E_SYMBOL}, ${size}
    .globl ${E_SYMBOL}_end
    .type ${E_SYMBOL}_end,@object
${E_SYMBOL}_end:
    .int8 0
    .size ${E_SYMBOL}_end, 1
")
  configure_file(${out}.in ${out} COPYONLY)
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS ${abs})
  target_sources(${E_TARGET} PRIVATE ${out})
endfunction()

# The program's modules, with libsidplay2 under the SID player.
set(QUILL_SID_LIBRARY sidplay2)
include(${CMAKE_SOURCE_DIR}/src/CMakeLists.txt)
target_include_directories(core SYSTEM PUBLIC ${QUILL_WEB_LIBS}/include)
target_compile_definitions(core PUBLIC HAVE_UNIX)

set(QUILL_WEB_DIR ${CMAKE_SOURCE_DIR}/src/platform/web)

# Two flavours of the page: the shipped one (index.*) and the test one (test/index.*), which alone
# carries the virtual clock and the hooks a browser test drives (web_test_hooks.js).
foreach(flavour ship test)
  if(flavour STREQUAL ship)
    set(out_dir ${CMAKE_BINARY_DIR}/ship)
    set(pre_js "SHELL:--pre-js ${QUILL_WEB_DIR}/web_page.js")
    set(exports _main,_quillAudioFill,_quillFramesShown)
  else()
    set(out_dir ${CMAKE_BINARY_DIR}/test)
    set(pre_js "SHELL:--pre-js ${QUILL_WEB_DIR}/web_page.js" "SHELL:--pre-js ${QUILL_WEB_DIR}/web_test_hooks.js")
    set(exports _main,_quillAudioFill,_quillFramesShown,_quillKeyState)
  endif()
  add_library(platform_web_${flavour} STATIC ${QUILL_WEB_DIR}/web_platform.cpp)
  target_include_directories(platform_web_${flavour} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  if(flavour STREQUAL test)
    target_compile_definitions(platform_web_test PRIVATE QUILL_WEB_TEST)
  endif()

  add_executable(quillmere_web_${flavour} src/app/main.cpp)
  set_target_properties(quillmere_web_${flavour} PROPERTIES OUTPUT_NAME index SUFFIX .js
    RUNTIME_OUTPUT_DIRECTORY ${out_dir})
  # The page itself is written by hand: it shows the start prompt before the script has loaded.
  # The audio module and its worklet are files of their own, for any page that plays a stream.
  foreach(page_file shell.html quill-audio.js quill-worklet.js)
    set(name ${page_file})
    if(name STREQUAL shell.html)
      set(name index.html.in)
    endif()
    configure_file(${QUILL_WEB_DIR}/${page_file} ${out_dir}/${name} COPYONLY)
  endforeach()
  target_link_libraries(quillmere_web_${flavour} PRIVATE core platform_web_${flavour}
    ${QUILL_WEB_LIBS}/lib/libxmp.a
    ${QUILL_WEB_LIBS}/lib/libsidplay2.a
    ${QUILL_WEB_LIBS}/lib/sidplay/builders/libresid-builder.a
    ${QUILL_WEB_LIBS}/lib/libresidc.a)
  target_link_options(quillmere_web_${flavour} PRIVATE
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
    -sEXPORTED_FUNCTIONS=${exports}
    -sEXPORTED_RUNTIME_METHODS=callMain
    ${pre_js})
  set_property(TARGET quillmere_web_${flavour} APPEND PROPERTY LINK_DEPENDS
    ${QUILL_WEB_DIR}/web_page.js ${QUILL_WEB_DIR}/web_test_hooks.js)
endforeach()

# The SID tunes' level through this build's emulation, under node (tests/web/sid_level_test.sh).
add_executable(sid_level_probe_node ${CMAKE_SOURCE_DIR}/tests/web/sid_level_probe.cpp)
set_target_properties(sid_level_probe_node PROPERTIES OUTPUT_NAME sid_level_probe SUFFIX .js)
target_link_libraries(sid_level_probe_node PRIVATE core platform_web_ship
  ${QUILL_WEB_LIBS}/lib/libsidplay2.a
  ${QUILL_WEB_LIBS}/lib/sidplay/builders/libresid-builder.a
  ${QUILL_WEB_LIBS}/lib/libresidc.a
  ${QUILL_WEB_LIBS}/lib/libxmp.a)
target_link_options(sid_level_probe_node PRIVATE -sASYNCIFY=1 -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=node -sSINGLE_FILE=1 -sEXIT_RUNTIME=1)
