# The program's versions, written once: the file version is project(VERSION), the product
# version is VUZURE_PRODUCT_VERSION beside it. From them come the Windows resource script,
# the manifest and a header for code that needs the numbers (the Linux program answers with
# them for its own file).
#
# Defines the interface library vuzure_program_version, whose include folder holds
# "program_version.hpp", and vuzure_program_resources(<target>), which gives a Windows
# program the icon, the manifest and the version resource.
function(vuzure_version_parts version out_commas)
  if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "A version has four numbers, not '${version}'")
  endif()
  foreach(i 1 2 3 4)
    if(CMAKE_MATCH_${i} GREATER 65535)
      message(FATAL_ERROR "Each number of a version fits in 16 bits: '${version}'")
    endif()
  endforeach()
  set(${out_commas} "${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${CMAKE_MATCH_4}"
      PARENT_SCOPE)
endfunction()

vuzure_version_parts("${PROJECT_VERSION}" VUZURE_FILE_VERSION_COMMAS)
vuzure_version_parts("${VUZURE_PRODUCT_VERSION}" VUZURE_PRODUCT_VERSION_COMMAS)

set(VUZURE_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
set(VUZURE_RES_DIR "${PROJECT_SOURCE_DIR}/res")
configure_file("${PROJECT_SOURCE_DIR}/cmake/program_version.hpp.in"
               "${VUZURE_GENERATED_DIR}/program_version.hpp" @ONLY)
# The manifest names the program's own processor: Windows refuses to start a program whose
# manifest names another one ("the side-by-side configuration is incorrect").
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
  set(VUZURE_MANIFEST_ARCH x86)
else()
  set(VUZURE_MANIFEST_ARCH amd64)
endif()
configure_file("${VUZURE_RES_DIR}/VUZure_zidarivozi.manifest.in"
               "${VUZURE_GENERATED_DIR}/VUZure_zidarivozi.manifest" @ONLY)
configure_file("${VUZURE_RES_DIR}/VUZure_zidarivozi.rc.in"
               "${VUZURE_GENERATED_DIR}/VUZure_zidarivozi.rc" @ONLY)

function(vuzure_program_resources target)
  set(script "${VUZURE_GENERATED_DIR}/VUZure_zidarivozi.rc")
  target_sources(${target} PRIVATE "${script}")
  # The resource compiler reads the icon and the manifest while compiling the script.
  set_source_files_properties("${script}" TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS
    "${VUZURE_RES_DIR}/VUZure_zidarivozi.ico;${VUZURE_GENERATED_DIR}/VUZure_zidarivozi.manifest")
endfunction()

add_library(vuzure_program_version INTERFACE)
target_include_directories(vuzure_program_version INTERFACE "${VUZURE_GENERATED_DIR}")
