#pragma once

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace zelvo::bench {

// Where make_inputs.py wrote the benchmark inputs: $ZELVO_BENCH_INPUTS.
inline std::filesystem::path bench_input(std::string_view name) {
  const char* folder = std::getenv("ZELVO_BENCH_INPUTS");
  return std::filesystem::path(folder != nullptr ? folder : ".") / name;
}

}  // namespace zelvo::bench
