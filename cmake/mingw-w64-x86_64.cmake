# Cross-compiling for 64-bit Windows with Debian's mingw-w64, for Qt itself
# (tools/build-qt-windows.sh) and for Glossmere (tools/package-windows.sh).
#
# The posix flavour of the compilers: Qt needs std::thread and std::mutex,
# which the win32 flavour of Debian's mingw-w64 does not have.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GLOSSMERE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GLOSSMERE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GLOSSMERE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GLOSSMERE_MINGW_TRIPLE}-windres)

# Libraries, headers and CMake packages come from the Windows side only, so
# that nothing of the Linux system is linked by mistake; programs (moc, rcc,
# the host Qt's tools) run on the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${GLOSSMERE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
