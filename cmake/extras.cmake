# Optional parts of the build, off unless asked for.

# The benchmarks (bench/run turns them on): they need Google Benchmark.
option(ZELVO_BUILD_BENCH "Build the benchmarks in bench/" OFF)
if(ZELVO_BUILD_BENCH)
  add_subdirectory(bench)
endif()
