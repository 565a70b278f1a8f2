# Benchmarks that print their figures (Google Benchmark). Built, never run by CTest.
find_package(benchmark REQUIRED)

add_executable(launch_bench bench/hunspell_backend_bench.cc)
target_link_libraries(launch_bench PRIVATE launch_core benchmark::benchmark)
target_compile_options(launch_bench PRIVATE ${LAUNCH_WARNINGS})
target_compile_definitions(launch_bench PRIVATE
  LAUNCH_SYSTEM_DICTIONARY_DIR="/usr/share/hunspell")

# Hunspell called directly, as an add-on of its own loaded beside launch.node: the baseline and
# the floor of bench/spellchecker_bench.js (bench/raw_hunspell.node). Never installed or shipped.
add_library(launch_raw_hunspell_addon MODULE bench/raw_hunspell_addon.cc)
target_include_directories(launch_raw_hunspell_addon SYSTEM PRIVATE "${NODE_API_HEADERS_DIR}")
target_compile_definitions(launch_raw_hunspell_addon PRIVATE NAPI_VERSION=8)
target_link_libraries(launch_raw_hunspell_addon PRIVATE PkgConfig::HUNSPELL)
target_compile_options(launch_raw_hunspell_addon PRIVATE ${LAUNCH_WARNINGS})
set_target_properties(launch_raw_hunspell_addon PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench"
  OUTPUT_NAME raw_hunspell
  PREFIX ""
  SUFFIX ".node")
