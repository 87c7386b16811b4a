/*
 * Loads the configuration record from disk and saves it, turning each failure into one error line
 * on the console. Reading goes through existence, size-limited loading, a UTF-8 check and parsing,
 * and stops at the first step that fails. Writing formats the whole record in memory before the
 * file is replaced.
 */
#include "config/config_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "config/config_format.h"
#include "config/ini/ini_reader.h"
#include "host/files.h"
#include "host/os.h"
#include "host/utf8_path.h"
#include "text/utf8.h"

namespace zelvo::config {
namespace {

std::string hex_byte(unsigned char byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02x", byte);
  return buffer;
}

int line_of(std::string_view text, std::size_t offset) {
  int line = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    // A "\r\n" pair counts once, at its "\n", and a lone "\r" counts by itself: in "a\r\nb\rc" the
    // offset of "c" is 5 and its line is 3.
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  }
  return line;
}

// `path` made absolute against the working directory, without "." or ".." parts.
std::string absolute_path(const std::string& path) {
  std::error_code ignored;
  std::filesystem::path absolute = std::filesystem::absolute(host::path_from_utf8(path), ignored).lexically_normal();
  // A path such as "/a/b/" has an empty last part, which is cut to give "/a/b". The root has no
  // relative part and stays as it is.
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
  return host::utf8_from_path(absolute);
}

}  // namespace

std::optional<ConfigDict> read_config_file(console::Console& console, const std::string& file_path) {
  const std::filesystem::path path = host::path_from_utf8(file_path);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    console::print_error(console, "Config file '" + file_path + "' not found.");
    return std::nullopt;
  }
  auto bytes = host::read_file(path, kConfigFileByteLimit);
  if (!bytes) {
    const Error& failure = bytes.error();
    // The text repeats the value of kConfigFileByteLimit, so the two must change together. Code 0
    // means there is no system error to describe, and the message is used.
    const std::string reason = failure.code == EFBIG ? "larger than the limit of 64 MiB"
                               : failure.code != 0   ? host::describe_error(failure.code)
                                                     : failure.message;
    console::print_error(console, "Reading config file '" + file_path + "': " + reason);
    return std::nullopt;
  }
  const std::string& text = bytes.value();
  if (const auto bad = text::find_invalid_utf8(text)) {
    console::print_error(console, "Reading config file '" + file_path + "': invalid UTF-8 byte " +
                                      hex_byte(static_cast<unsigned char>(text[*bad])) + " on line " +
                                      std::to_string(line_of(text, *bad)));
    return std::nullopt;
  }
  IniReadResult result = parse_config_text(text, file_path);
  if (!result.config) console::print_error(console, result.error);
  // A member is not moved implicitly on return; without the move the whole record would be copied.
  return std::move(result.config);
}

bool write_config_file(console::Console& console, const std::string& file_path, const ConfigDict& config) {
  // Formatting comes first, so a refused value returns before anything touches the old file.
  const auto contents = format_config_file(config, host::end_line());
  if (!contents) {
    console::print_error(console, "Writing config file '" + file_path + "': " + contents.error().message);
    return false;
  }
  const Status written = host::replace_file_atomically(host::path_from_utf8(file_path), contents.value());
  if (!written) {
    const int code = written.error().code;
    if (code == EACCES || code == EPERM) {
      console::print_error(console, "Permission denied to write to file '" + file_path + "'.");
    } else {
      const std::string reason = code != 0 ? host::describe_error(code) : written.error().message;
      console::print_error(console, "Writing config file '" + file_path + "': " + reason);
    }
    return false;
  }
  console.line("Config saved to " + absolute_path(file_path));
  return true;
}

}  // namespace zelvo::config
