#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zelvo::preview {

// Why the preview may not write its new text to `output`, or no value when
// it may. A dry run changes nothing that applying would read or write: the
// configuration file itself and every file of the service folder (today's
// norqconfig.xml, the templates, ...). Paths are compared as files, by
// device and inode (file index on Windows) after following links, so
// another name, a link or a hard link of such a file is refused too. A path
// that does not exist yet is judged by the folder it would be created in.
std::optional<std::string> refused_output(const std::filesystem::path& output, const std::filesystem::path& config_file,
                                          const std::filesystem::path& service_folder);

}  // namespace zelvo::preview
