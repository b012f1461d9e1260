# zstd, for the compressed packages and their deltas. Two targets:
#   vuzure_zstd_decoder  decompression only, what the updater links;
#   vuzure_zstd          decompression and compression, what the publisher links.
#
# Linux links Debian's libzstd (libzstd-dev). The Windows programs must stay static and
# import only system DLLs, and Debian has no mingw build of zstd, so there the library is
# compiled from Debian's own source package, which scripts/lib/install-deps unpacks into
# ~/.cache/vuzure-zstd/<version>. The source is never part of this tree.
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VUZURE_LIBZSTD REQUIRED IMPORTED_TARGET libzstd)
  add_library(vuzure_zstd_decoder INTERFACE)
  target_link_libraries(vuzure_zstd_decoder INTERFACE PkgConfig::VUZURE_LIBZSTD)
  add_library(vuzure_zstd INTERFACE)
  target_link_libraries(vuzure_zstd INTERFACE PkgConfig::VUZURE_LIBZSTD)
  return()
endif()

if(NOT VUZURE_ZSTD_SOURCE_DIR)
  # The newest version unpacked in the cache.
  set(cache_home "$ENV{XDG_CACHE_HOME}")
  if(NOT cache_home)
    set(cache_home "$ENV{HOME}/.cache")
  endif()
  file(GLOB zstd_found LIST_DIRECTORIES true "${cache_home}/vuzure-zstd/*/lib/zstd.h")
  list(SORT zstd_found COMPARE NATURAL ORDER DESCENDING)
  if(zstd_found)
    list(GET zstd_found 0 zstd_header)
    get_filename_component(zstd_lib_dir "${zstd_header}" DIRECTORY)
    get_filename_component(zstd_source "${zstd_lib_dir}" DIRECTORY)
    set(VUZURE_ZSTD_SOURCE_DIR "${zstd_source}"
        CACHE PATH "zstd's source (Debian's source package, unpacked by scripts/lib/install-deps)")
  endif()
endif()
if(NOT EXISTS "${VUZURE_ZSTD_SOURCE_DIR}/lib/zstd.h")
  message(FATAL_ERROR "zstd's source was not found under ~/.cache/vuzure-zstd: run "
                      "scripts/lib/install-deps, or set VUZURE_ZSTD_SOURCE_DIR")
endif()
message(STATUS "zstd from source: ${VUZURE_ZSTD_SOURCE_DIR}")

set(zstd_lib "${VUZURE_ZSTD_SOURCE_DIR}/lib")
file(GLOB zstd_common_sources "${zstd_lib}/common/*.c")
file(GLOB zstd_decompress_sources "${zstd_lib}/decompress/*.c")
file(GLOB zstd_compress_sources "${zstd_lib}/compress/*.c")
# No threads: the multithreaded compressor stays out.
list(FILTER zstd_compress_sources EXCLUDE REGEX "zstdmt_compress\\.c$")

add_library(vuzure_zstd_decoder STATIC ${zstd_common_sources} ${zstd_decompress_sources})
# The old frame formats are never published, and the decoder's assembly is ELF only.
target_compile_definitions(vuzure_zstd_decoder PUBLIC ZSTD_LEGACY_SUPPORT=0
                           PRIVATE ZSTD_DISABLE_ASM=1 ZSTD_NO_TRACE=1)
target_include_directories(vuzure_zstd_decoder SYSTEM PUBLIC "${zstd_lib}")

add_library(vuzure_zstd STATIC ${zstd_compress_sources})
target_compile_definitions(vuzure_zstd PRIVATE ZSTD_NO_TRACE=1)
target_link_libraries(vuzure_zstd PUBLIC vuzure_zstd_decoder)

foreach(lib vuzure_zstd_decoder vuzure_zstd)
  # Third-party code: our warnings are not its errors.
  target_compile_options(${lib} PRIVATE -w)
  set_target_properties(${lib} PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
endforeach()
