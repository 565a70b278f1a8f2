# Benchmarks that print their figures (Google Benchmark). Built, never run by CTest.
find_package(benchmark REQUIRED)

add_executable(launch_bench bench/hunspell_backend_bench.cc)
target_link_libraries(launch_bench PRIVATE launch_core benchmark::benchmark)
target_compile_options(launch_bench PRIVATE ${LAUNCH_WARNINGS})
target_compile_definitions(launch_bench PRIVATE
  LAUNCH_SYSTEM_DICTIONARY_DIR="/usr/share/hunspell")

# Hunspell called directly: the baseline of bench/spellchecker_bench.js.
add_executable(launch_raw_hunspell bench/raw_hunspell.cc)
target_link_libraries(launch_raw_hunspell PRIVATE PkgConfig::HUNSPELL)
target_compile_options(launch_raw_hunspell PRIVATE ${LAUNCH_WARNINGS})
