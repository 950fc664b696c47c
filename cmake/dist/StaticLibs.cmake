# The Linux release: SDL2, libxmp and libsidplayfp linked in, so a reader needs only glibc and X11.
# Included after the pkg-config look-ups, which found SDL2 and libxmp in QUILL_STATIC_LIBS.
if(NOT EXISTS ${QUILL_STATIC_LIBS}/lib/libSDL2.a OR NOT EXISTS ${QUILL_STATIC_LIBS}/lib/libxmp.a)
  message(FATAL_ERROR "${QUILL_STATIC_LIBS} holds no static SDL2 and libxmp (cmake/dist/build-libs.sh)")
endif()

# The prefix holds archives only, so its -L makes -lSDL2 and -lxmp pick them.
set_target_properties(PkgConfig::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES "${SDL2_STATIC_LDFLAGS}")
set_target_properties(PkgConfig::XMP PROPERTIES INTERFACE_LINK_LIBRARIES "${XMP_STATIC_LDFLAGS}")
# Debian ships libsidplayfp.a beside the shared library; the archive must be named to be chosen,
# and so must those of the libgcrypt it calls for its tune digests.
set_target_properties(PkgConfig::SIDPLAYFP PROPERTIES INTERFACE_LINK_LIBRARIES
  "-l:libsidplayfp.a;-l:libgcrypt.a;-l:libgpg-error.a")
# A reader's libstdc++ may be older than the compiler's.
add_link_options(-static-libstdc++ -static-libgcc)
