# Benchmarks that print their figures (Google Benchmark). Built, never run by CTest.
find_package(benchmark REQUIRED)

add_executable(launch_bench bench/hunspell_backend_bench.cc)
target_link_libraries(launch_bench PRIVATE launch_core benchmark::benchmark)
target_compile_options(launch_bench PRIVATE ${LAUNCH_WARNINGS})
target_compile_definitions(launch_bench PRIVATE
  LAUNCH_SYSTEM_DICTIONARY_DIR="/usr/share/hunspell")
