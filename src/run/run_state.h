#pragma once

#include <memory>
#include <vector>

#include "console/console.h"
#include "host/processor_record.h"
#include "kernelbypass/package.h"

namespace zelvo::run {

// The process-wide state of one run, created in main and passed down.
struct RunState {
  explicit RunState(console::Console& c) : console(c) {}

  console::Console& console;
  bool dpdk_mode = false;                          // the answer to the DPDK question
  std::vector<host::ProcessorRecord> processors;   // Windows: fetched once at start-up
  bool result = true;                              // decides the exit status
  std::unique_ptr<kernelbypass::Package> package;  // loaded by the first check_qxdpdk
};

}  // namespace zelvo::run
