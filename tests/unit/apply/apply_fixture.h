/*
 * Gives apply tests a temporary service folder, a console that writes to a string and a record to
 * edit. A test changes zelvo_config or the folder, calls apply() and then reads out and written().
 * The record is packed into a new dictionary at each apply(), so edits made between two calls take
 * effect.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "apply/apply_config.h"
#include "host/files.h"

namespace zelvo::apply::testing_support {

// ZELVO_FIXTURES_DIR has to be defined as a string literal by the build.
inline const std::filesystem::path kTemplates = std::filesystem::path(ZELVO_FIXTURES_DIR) / "templates";

// A service folder holding the two fixture templates, and a Socket-mode
// record without PTP that a test adds to.
struct ApplyFixture : ::testing::Test {
  ApplyFixture() : folder(std::move(host::TempDir::create("zelvo_norq_").value())) {
    for (const char* name : {"norqconfig_socket.xml", "norqconfig_dpdk.xml"}) {
      std::filesystem::copy_file(kTemplates / name, folder.path() / name);
    }
    zelvo_config.set("dpdk_mode", config::Value::from_bool(false));
    zelvo_config.set("use_ptp", config::Value::from_bool(false));
  }

  bool apply() {
    config::ConfigDict dict;
    dict.set(config::kZelvoSection, zelvo_config);
    return apply_with(dict);
  }

  bool apply_with(const config::ConfigDict& dict) {
    const ApplyHost on_host{[this] {
                              // Counts the requests for the folder, so a test can prove that apply
                              // stopped before needing it.
                              ++folder_asked;
                              return folder.path();
                            },
                            false};
    return apply_config_with(state, dict, on_host);
  }

  std::filesystem::path output() const { return folder.path() / "norqconfig.xml"; }
  std::string written() const {
    const auto text = host::read_file(output());
    // An unreadable file gives this marker instead of a failure, so a comparison shows plainly
    // that nothing was written.
    return text.ok() ? text.value() : "<missing>";
  }

  host::TempDir folder;
  // Members are built in the order of declaration: console needs no_input and out, and state needs
  // console, so these four must keep their order.
  console::StringSource no_input{""};
  std::ostringstream out;
  console::Console console{no_input, out, false};
  run::RunState state{console};
  config::Section zelvo_config;
  int folder_asked = 0;
};

}  // namespace zelvo::apply::testing_support
