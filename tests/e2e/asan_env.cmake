# Under AddressSanitizer the whole program runs too (label asan_e2e). SDL loads Mesa's GL driver
# itself and unloads it at exit, so LeakSanitizer would see what the driver keeps for the life of
# the process, from frames it can no longer name; preloaded, the driver stays and its memory stays
# reachable. The suppression file excuses the D-Bus connection; nothing of ours is excused.
# e2e_asan_app is what such a test runs as the program: with the driver preloaded, the program
# through preloaded.sh, so that only the program loads it, not every tool the script starts.
set(e2e_asan_env "")
set(e2e_asan_app $<TARGET_FILE:quillmere>)
if(QUILL_SANITIZE MATCHES "address")
  find_library(QUILL_GL_DRIVER NAMES swrast_dri.so PATH_SUFFIXES dri)
  find_library(QUILL_GLX_MESA NAMES libGLX_mesa.so.0 GLX_mesa)
  set(e2e_asan_env "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/program/system_libs.supp")
  if(QUILL_GL_DRIVER AND QUILL_GLX_MESA)
    list(APPEND e2e_asan_env "QUILL_APP_PRELOAD=${QUILL_GLX_MESA}:${QUILL_GL_DRIVER}"
         "QUILL_APP=$<TARGET_FILE:quillmere>"
         "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:verify_asan_link_order=0")
    set(e2e_asan_app ${CMAKE_SOURCE_DIR}/tests/e2e/preloaded.sh)
  endif()
endif()
