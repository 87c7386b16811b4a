#include "kernelbypass/settings_tool.h"

#include "config/config_file.h"
#include "host/service_dir.h"

namespace zelvo::kernelbypass {

// The package's setup tool exists on Windows only; on Linux the package
// reserves NICs and saves its settings through its own calls instead.
SettingsToolParts real_settings_tool_parts() {
  SettingsToolParts parts;
  parts.get_norq_path = [](console::Console& console) { return host::get_norq_path(console); };
  parts.run_shell = [](const std::string&) -> Result<int> {
    return Error{"the setup tool runs on Windows only"};
  };
  parts.quote_argument = [](const std::string& argument) { return argument; };
  parts.read_config_file = [](console::Console& console, const std::string& path) {
    return config::read_config_file(console, path);
  };
  return parts;
}

}  // namespace zelvo::kernelbypass
