# Cross-compiles the shipped Windows program: 32-bit, like the ERP beside it and the
# Firebird client in its folder (a process can only load DLLs of its own bitness).
# The posix-threads variant of mingw-w64: the plain compiler name points at the
# win32-threads one, which lacks std::thread.
#
# No emulator: the machine's Wine is 64-bit only and cannot start a 32-bit program. The
# behaviour is tested through the x86-64 build of the same sources (mingw-w64-x86_64.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
