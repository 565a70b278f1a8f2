# Every suite runs through CTest: the C++ unit tests (GoogleTest) and the JS tests (node:test).
# A Windows cross-build has its own tests (cmake/windows_tests.cmake): the x64 one runs the same
# suites under Wine, the ARM64 one is linked and its module file read.
# LAUNCH_TEST_PREFIX names the tests of a build apart from another's (a sanitized build's).

set(LAUNCH_WINDOWS_CROSS OFF)
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(LAUNCH_WINDOWS_CROSS ON)
endif()

if(LAUNCH_WINDOWS_CROSS)
  # GoogleTest built by the cross compiler from Debian's sources (googletest).
  set(LAUNCH_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${LAUNCH_GOOGLETEST_SOURCE_DIR}" googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# A stand-in host library for loading launch.node outside Node: every Node-API function of the
# headers' symbol lists and the four libuv mutex functions, each one aborting if called.
if(NOT WIN32)
  set(host_symbols uv_mutex_init uv_mutex_lock uv_mutex_unlock uv_mutex_destroy)
  foreach(def IN ITEMS js_native_api node_api)
    file(STRINGS "${LAUNCH_NODE_MODULES}/node-api-headers/def/${def}.def" lines REGEX "^[a-z_0-9]+$")
    list(APPEND host_symbols ${lines})
  endforeach()
  list(REMOVE_DUPLICATES host_symbols)
  set(host_source "/* Generated: Node-API and libuv symbols that abort when called. */\n#include <stdlib.h>\n")
  foreach(symbol IN LISTS host_symbols)
    string(APPEND host_source "void ${symbol}(void) { abort(); }\n")
  endforeach()
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/fake_host.c" CONTENT "${host_source}")
  add_library(launch_fake_host SHARED "${CMAKE_BINARY_DIR}/fake_host.c")
  set_target_properties(launch_fake_host PROPERTIES C_VISIBILITY_PRESET default)
endif()

# The scripted spell-checking service, for every test that needs the Windows backend.
add_library(launch_scripted_spell_service STATIC test/unit/scripted_spell_service.cc)
target_include_directories(launch_scripted_spell_service PUBLIC test/unit)
target_link_libraries(launch_scripted_spell_service PUBLIC launch_core)
target_compile_options(launch_scripted_spell_service PRIVATE ${LAUNCH_WARNINGS})

# The byte tables of Hunspell's 8-bit sets, from Python's codecs, for dictionary_encoding_test.cc.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/generated/charset_tables.inc"
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_SOURCE_DIR}/test/unit/charset_tables.py"
          "${CMAKE_BINARY_DIR}/generated/charset_tables.inc"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/test/unit/charset_tables.py"
  COMMENT "Writing the byte tables of the 8-bit sets"
  VERBATIM)
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/generated")

add_executable(launch_unit_tests
  "${CMAKE_BINARY_DIR}/generated/charset_tables.inc"
  test/unit/com_runtime_test.cc
  test/unit/dictionary_encoding_test.cc
  test/unit/utf_conversion_test.cc
  test/unit/module_binary_test.cc
  test/unit/string_type_test.cc
  test/unit/hunspell_backend_test.cc
  test/unit/windows_spell_backend_test.cc
  test/unit/windows_text_check_handle_test.cc
  test/unit/spell_backend_factory_test.cc
)
if(WIN32)
  # The host's libuv mutex, for code that uses it outside a host.
  target_sources(launch_unit_tests PRIVATE test/unit/support/uv_mutex_win32.cc)
else()
  target_sources(launch_unit_tests PRIVATE test/unit/standin_com_test.cc)
  # No Node host here: Debian's libuv supplies the mutex.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBUV REQUIRED IMPORTED_TARGET libuv)
  target_link_libraries(launch_unit_tests PRIVATE PkgConfig::LIBUV)
endif()
target_link_libraries(launch_unit_tests PRIVATE launch_core launch_scripted_spell_service
  GTest::gtest_main ${CMAKE_DL_LIBS})
target_compile_options(launch_unit_tests PRIVATE ${LAUNCH_WARNINGS})
target_include_directories(launch_unit_tests PRIVATE "${CMAKE_BINARY_DIR}/generated")
set(launch_fixtures_dir "${CMAKE_CURRENT_SOURCE_DIR}/test/fixtures")
set(launch_system_dictionary_dir "/usr/share/hunspell")
set(launch_module_path "$<TARGET_FILE:launch>")
if(LAUNCH_WINDOWS_CROSS)
  # Under Wine, drive Z: is the root of this machine's file system.
  string(PREPEND launch_fixtures_dir "Z:")
  string(PREPEND launch_system_dictionary_dir "Z:")
  string(PREPEND launch_module_path "Z:")
  # The program needs no DLL of the toolchain's own (libc++, libunwind).
  target_link_options(launch_unit_tests PRIVATE -static)
endif()
target_compile_definitions(launch_unit_tests PRIVATE
  LAUNCH_MODULE_PATH="${launch_module_path}"
  $<$<NOT:$<BOOL:${WIN32}>>:LAUNCH_FAKE_HOST_PATH="$<TARGET_FILE:launch_fake_host>">
  LAUNCH_FIXTURES_DIR="${launch_fixtures_dir}"
  LAUNCH_SYSTEM_DICTIONARY_DIR="${launch_system_dictionary_dir}")
add_dependencies(launch_unit_tests launch)
if(TARGET launch_fake_host)
  add_dependencies(launch_unit_tests launch_fake_host)
endif()

find_program(NODE_EXECUTABLE node REQUIRED)
file(GLOB LAUNCH_JS_TESTS CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/test/js/*.test.js")

if(LAUNCH_WINDOWS_CROSS)
  include(cmake/windows_tests.cmake)
else()
  gtest_discover_tests(launch_unit_tests TEST_PREFIX "${LAUNCH_TEST_PREFIX}unit."
    DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${LAUNCH_TEST_PREFIX}unit")

  foreach(test_file IN LISTS LAUNCH_JS_TESTS)
    get_filename_component(test_name "${test_file}" NAME_WE)
    set(test "${LAUNCH_TEST_PREFIX}js.${test_name}")
    add_test(NAME "${test}" COMMAND "${NODE_EXECUTABLE}" --test "${test_file}")
    set_tests_properties("${test}" PROPERTIES
      ENVIRONMENT "LAUNCH_MODULE=$<TARGET_FILE:launch>"
      LABELS "${LAUNCH_TEST_PREFIX}js"
      TIMEOUT 300)
  endforeach()
endif()

# A test build of the module that logs each environment's instance data as it is set and freed
# (test/support/instance_data_probe.cc): js/environments.test.js counts them.
if(NOT WIN32)
  launch_add_module_variant(launch_instance_data_probe "${CMAKE_BINARY_DIR}/instance_data_probe"
    SOURCES test/support/instance_data_probe.cc
    LINK_OPTIONS -Wl,--wrap=napi_set_instance_data)
  set_property(TEST ${LAUNCH_TEST_PREFIX}js.environments APPEND PROPERTY ENVIRONMENT
    "LAUNCH_INSTANCE_DATA_PROBE=$<TARGET_FILE:launch_instance_data_probe>")
endif()
