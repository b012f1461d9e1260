# Run after linking the 32-bit Windows program: fails the build unless the file is what a
# user's machine can start. cmake -DOBJDUMP=... -DPROGRAM=... -P CheckShippedProgram.cmake
#
# - PE32 for i386: the ERP and its Firebird client are 32-bit, and 32-bit Windows exists;
# - it imports only DLLs that every Windows from Vista on ships. A toolchain DLL
#   (libstdc++, libgcc, libwinpthread) is not on the user's machine, and gds32.dll or
#   fbclient.dll must be loaded at run time, so that a missing client is a message, not a
#   program that does not start;
# - a manifest it carries names the processor x86, as Windows requires of a 32-bit program.
cmake_minimum_required(VERSION 3.25)
set(vista_system_dlls
    advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll crypt32.dll gdi32.dll imm32.dll
    iphlpapi.dll kernel32.dll msimg32.dll msvcrt.dll mswsock.dll ole32.dll oleaut32.dll shell32.dll
    shlwapi.dll user32.dll uxtheme.dll version.dll winmm.dll ws2_32.dll)

execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE headers
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot read the headers of ${PROGRAM}")
endif()
if(NOT headers MATCHES "file format pei-i386")
  message(FATAL_ERROR "${PROGRAM} is not a 32-bit Windows program (PE32, i386)")
endif()
string(REGEX MATCH "Magic[ \t]+([0-9a-fA-F]+)" magic "${headers}")
if(NOT CMAKE_MATCH_1 STREQUAL "010b")
  message(FATAL_ERROR "${PROGRAM}: optional header magic ${CMAKE_MATCH_1}, not PE32 (010b)")
endif()

# A manifest inside must name the same processor, or Windows does not start the program.
file(STRINGS "${PROGRAM}" identity REGEX "name=\"VOG\\.VUZure_zidarivozi\"")
if(identity AND NOT identity MATCHES "processorArchitecture=\"x86\"")
  message(FATAL_ERROR "${PROGRAM}: its manifest does not name the processor x86")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "${PROGRAM}: no imports found; the check cannot vouch for it")
endif()
set(names)
foreach(line IN LISTS imports)
  string(REGEX REPLACE "DLL Name: *" "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" dll)
  if(NOT dll IN_LIST vista_system_dlls)
    message(FATAL_ERROR "${PROGRAM} imports ${dll}, which is not a DLL every Windows from "
                        "Vista on has")
  endif()
  list(APPEND names "${dll}")
endforeach()
list(JOIN names " " names)
message(STATUS "${PROGRAM}: PE32 i386, imports ${names}")
