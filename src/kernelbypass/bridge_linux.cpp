#include "kernelbypass/bridge.h"

#include <string>
#include <vector>

#include "console/exit_status.h"
#include "host/process.h"
#include "kernelbypass/bridge_coprocess.h"
#include "kernelbypass/bridge_package.h"
#include "kernelbypass/bridge_protocol.h"
#include "kernelbypass/package_driver_source.h"

namespace zelvo::kernelbypass {
namespace {

constexpr const char* kNotInstalled = "QXDPDK is not installed correctly on your system";

// python3 runs the driver isolated (-I): neither the current directory nor
// the PYTHON* variables can change which modules load; the driver itself puts
// the tools folder, and PYTHONPATH's absolute folders, on the search path.
// -u keeps the package's output in step with ours on the shared console.
// -I also ignores PYTHONDONTWRITEBYTECODE, so only -B keeps byte code out.
std::vector<std::string> driver_command(const std::filesystem::path& tools_dir, ByteCode byte_code) {
  std::vector<std::string> command{"python3", "-I", "-u"};
  if (byte_code == ByteCode::kNotWritten) command.emplace_back("-B");
  command.insert(command.end(), {"-c", std::string(kPackageDriverSource), tools_dir.string(),
                                 std::to_string(Coprocess::kRequestFd), std::to_string(Coprocess::kReplyFd)});
  return command;
}

// Reads the driver's load report; true when all modules loaded.
bool loaded(console::Console& console, Coprocess& coprocess) {
  const Exchange report = coprocess.receive();
  if (report.outcome == Exchange::Outcome::kInterrupted) {
    console.flush();
    throw FatalExit{128 + report.signal_number};
  }
  if (report.outcome == Exchange::Outcome::kEnded) {
    console::print_error(console, "Could not load the QXDPDK package: " + report.reason);
    return false;
  }
  const Reply reply = parse_reply(report.line);
  switch (reply.kind) {
    case Reply::Kind::kOk:
      return true;
    case Reply::Kind::kInterrupted:
      console.flush();
      throw FatalExit{kExitInterrupted};
    case Reply::Kind::kMissingModule:
      console.line(kNotInstalled);
      return false;
    case Reply::Kind::kImportError:
      console::print_error(console, "Could not load the QXDPDK module " + reply.module + ": " + reply.text);
      return false;
    case Reply::Kind::kError:
      break;
  }
  console::print_error(console, "Could not load the QXDPDK package: " + reply.text);
  return false;
}

}  // namespace

std::unique_ptr<Package> start_package_bridge(console::Console& console, const std::filesystem::path& tools_dir,
                                              ByteCode byte_code) {
  const auto python = host::find_program("python3");
  if (!python) {
    console.line(kNotInstalled);
    return nullptr;
  }
  console.flush();
  auto started = Coprocess::start(*python, driver_command(tools_dir, byte_code));
  if (!started) {
    console::print_error(console, "Could not start python3 for the QXDPDK package: " + started.error().message);
    return nullptr;
  }
  std::unique_ptr<Coprocess> coprocess = std::move(*started);
  if (!loaded(console, *coprocess)) return nullptr;
  return std::make_unique<BridgePackage>(console, std::move(coprocess));
}

}  // namespace zelvo::kernelbypass
