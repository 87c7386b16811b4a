/*
 * Runs a check program from inside a given folder and turns the result into printed lines and a
 * bool. Failures before the program has a status go through not_installed() with their reason; a
 * non-zero status prints what the program wrote instead.
 */
#include "kernelbypass/check_tool.h"

#include "console/captured_text.h"
#include "host/process.h"
#include "host/utf8_path.h"

namespace zelvo::kernelbypass {
namespace {

constexpr const char* kCheckTool = "qxcheck_config.exe";

// Makes a folder the working directory and puts the previous one back.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(std::filesystem::path previous) : previous_(std::move(previous)) {}
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  ~WorkingDirectory() {
    // The error_code form does not throw for a failed change of folder, which in a destructor
    // would end the process.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }

 private:
  std::filesystem::path previous_;
};

bool not_installed(console::Console& console, const std::string& reason) {
  console.line("QXDPDK is not installed correctly on your system - " + reason);
  return false;
}

}  // namespace

bool run_qxcheck_tool(console::Console& console, const std::filesystem::path& service_dir) {
  std::error_code error;
  const std::filesystem::path previous = std::filesystem::current_path(error);
  // Without the old folder there would be no way back, so this stops before anything changes.
  if (error) return not_installed(console, "cannot read the working directory: " + error.message());
  std::filesystem::current_path(service_dir, error);
  if (error) return not_installed(console, host::utf8_from_path(service_dir) + ": " + error.message());
  // Created only after the change succeeded; from here every return puts the old folder back.
  const WorkingDirectory restore(previous);

  auto run = host::run_program({host::utf8_from_path(service_dir / kCheckTool)}, {host::Output::kCapture, host::Output::kInherit});
  if (!run) return not_installed(console, run.error().message);
  if (run->status != 0) {
    console.line(console::captured_text(run->out));
    console.line("QXDPDK is not correctly configured on your system");
    return false;
  }
  return true;
}

}  // namespace zelvo::kernelbypass
