# GoogleTest from Debian's sources, so that the same tests build natively and with mingw.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
if(NOT TARGET gtest)
  # GoogleTest's own sources do not pass our warning set.
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()
include(GoogleTest)

# vuzure_test(NAME SOURCES sources... LIBS libs... [PROPERTIES name value...]): a test binary
# registered with CTest; PROPERTIES are set on every test it registers.
#
# CTest runs tests in parallel. Tests that share something run one at a time through a
# RESOURCE_LOCK: "vuzure_firebird" for the Firebird server on its fixed port,
# "vuzure_wine_prefix" for the one Wine prefix (every Windows test runs in it).
function(vuzure_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
  if(WIN32)
    # Every Wine start costs a second or more: one CTest entry per test binary.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "VUZURE_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                         RESOURCE_LOCK vuzure_wine_prefix ${T_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "VUZURE_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                                    ${T_PROPERTIES})
  endif()
endfunction()

# vuzure_database_server_tests(TARGET): registers the target's tests inside the Firebird server
# fixture of tests/database ("firebird_server", lock "vuzure_firebird"), then again as NAME_fb4
# inside its Firebird 4 one ("firebird4_server", lock "vuzure_firebird4").
function(vuzure_database_server_tests target)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "VUZURE_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                                  FIXTURES_REQUIRED firebird_server TIMEOUT 120
                                  RESOURCE_LOCK vuzure_firebird)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_SUFFIX _fb4
                       PROPERTIES ENVIRONMENT "VUZURE_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                                  ENVIRONMENT_MODIFICATION VUZURE_TEST_FIREBIRD=set:4
                                  FIXTURES_REQUIRED firebird4_server TIMEOUT 120
                                  RESOURCE_LOCK vuzure_firebird4)
endfunction()
