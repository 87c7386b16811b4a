#pragma once

// The simulated QXDPDK package of tests/fixtures/qxdpdk, copied into a
// private folder and run by the real /usr/bin/python3, found first on PATH.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/files.h"

namespace zelvo::testing {

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

inline std::string path_with_python(const std::filesystem::path& bin) {
  const char* path = std::getenv("PATH");
  return bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}

class SimulatedPackage {
 public:
  SimulatedPackage()
      : root_(std::move(host::TempDir::create("qxsim").value())),
        path_("PATH", path_with_python(make_bin(root_.path()))),
        scenario_env_("QXSIM_SCENARIO", (root_.path() / "scenario.json").string()) {
    std::filesystem::copy(std::filesystem::path(ZELVO_FIXTURES_DIR) / "qxdpdk", tools());
    write_scenario(nlohmann::json::object());
  }

  const std::filesystem::path& root() const { return root_.path(); }
  std::filesystem::path tools() const { return root() / "tools"; }
  std::filesystem::path log_path() const { return root() / "calls.jsonl"; }

  // The scenario of this run; its call log goes to log_path().
  void write_scenario(nlohmann::json scenario) const {
    scenario["log"] = log_path().string();
    std::ofstream(root() / "scenario.json") << scenario.dump();
  }

  // The same, with the keys of every map in the order given.
  void write_ordered_scenario(nlohmann::ordered_json scenario) const {
    scenario["log"] = log_path().string();
    std::ofstream(root() / "scenario.json") << scenario.dump();
  }

  std::vector<nlohmann::json> log() const {
    std::vector<nlohmann::json> entries;
    std::ifstream in(log_path());
    for (std::string line; std::getline(in, line);) entries.push_back(nlohmann::json::parse(line));
    return entries;
  }

  // The logged calls of `name`, in order.
  std::vector<nlohmann::json> calls(const std::string& name) const {
    std::vector<nlohmann::json> found;
    for (const auto& entry : log()) {
      if (entry.value("event", "") == "call" && entry.value("call", "") == name) found.push_back(entry);
    }
    return found;
  }

  // The names of the signals that reached the package, in order, when the
  // scenario asks to record them.
  std::vector<std::string> signals() const {
    std::vector<std::string> found;
    for (const auto& entry : log()) {
      if (entry.value("event", "") == "signal") found.push_back(entry.at("signal").get<std::string>());
    }
    return found;
  }

  // The process id the package reported when its modules loaded.
  int package_pid() const {
    for (const auto& entry : log()) {
      if (entry.value("event", "") == "import") return entry.at("pid").get<int>();
    }
    return -1;
  }

 private:
  // A folder holding only a python3 link to the system's interpreter.
  static std::filesystem::path make_bin(const std::filesystem::path& root) {
    const auto bin = root / "bin";
    std::filesystem::create_directory(bin);
    std::filesystem::create_symlink("/usr/bin/python3", bin / "python3");
    return bin;
  }

  host::TempDir root_;
  ScopedEnv path_;
  ScopedEnv scenario_env_;
};

}  // namespace zelvo::testing
