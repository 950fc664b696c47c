# The Windows edition: core, the desktop platform with its Win32 flavour and the program, built
# with MinGW-w64 into one static quillmere.exe that needs only the DLLs every Windows has.
# Configured by cmake/windows/build.sh (`make windows`), which passes the prefix of the MinGW-built
# libraries and the native build that holds the page compiler.
set(QUILL_WINDOWS_LIBS "" CACHE PATH "Prefix of the MinGW-built SDL2, libxmp and libsidplay2")
set(QUILL_HOST_BUILD "" CACHE PATH "Native build directory with the page compiler")
if(NOT QUILL_WINDOWS_LIBS OR NOT QUILL_HOST_BUILD)
  message(FATAL_ERROR "the Windows edition is configured by cmake/windows/build.sh")
endif()
set(libs ${QUILL_WINDOWS_LIBS})

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
add_compile_options(-Wall -Wextra)
if(QUILL_WERROR)
  add_compile_options(-Werror)
endif()
include(cmake/Embed.cmake)

# The page compiler runs on the build machine: the native build's.
add_executable(pagec IMPORTED)
set_target_properties(pagec PROPERTIES IMPORTED_LOCATION ${QUILL_HOST_BUILD}/tools/pagec/pagec)

# The libraries under the names the native build's pkg-config gives them.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 SYSTEM INTERFACE ${libs}/include/SDL2)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${libs}/lib/libSDL2.a
  dinput8 dxguid dxerr8 user32 gdi32 winmm imm32 ole32 oleaut32 shell32 setupapi version uuid)
add_library(PkgConfig::XMP INTERFACE IMPORTED)
target_include_directories(PkgConfig::XMP SYSTEM INTERFACE ${libs}/include)
target_compile_definitions(PkgConfig::XMP INTERFACE BUILDING_STATIC) # not __declspec(dllimport)
target_link_libraries(PkgConfig::XMP INTERFACE ${libs}/lib/libxmp.a)

# The program's modules, with libsidplay2 under the SID player (the browser edition's engine).
set(QUILL_SID_LIBRARY sidplay2)
include(src/CMakeLists.txt)
target_include_directories(core SYSTEM PUBLIC ${libs}/include)
target_link_libraries(core PUBLIC Threads::Threads PkgConfig::XMP
  ${libs}/lib/libsidplay2.a ${libs}/lib/sidplay/builders/libresid-builder.a ${libs}/lib/libresidc.a)

add_subdirectory(src/platform/sdl)
add_subdirectory(src/platform/windows)

# A console program: started from a console it belongs to it (Ctrl+C, the console closed), and a
# double click gives it a console of its own, whose closing is the same clean shutdown.
add_executable(quillmere src/app/main.cpp)
target_link_libraries(quillmere PRIVATE core platform_windows)
# Everything linked in: no MinGW, C++ or threads runtime DLL beside the program.
target_link_options(quillmere PRIVATE -static -static-libgcc -static-libstdc++ -s)
