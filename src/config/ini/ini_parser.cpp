/*
 * Splits configuration text into sections and raw keys, one line at a time, leaving references and
 * literals unread. The parser remembers the current section and the key still open for
 * continuation lines, and each line's indentation decides whether it extends that key or starts
 * something new. A repeated section or key, or a key before any header, stops the reading, while
 * malformed lines are gathered so that one error can list them all.
 */
#include "config/ini/ini_parser.h"

#include <cstdio>
#include <unordered_set>
#include <vector>

#include "config/ini/text_lines.h"
#include "config/value.h"

namespace zelvo::config {
namespace {

constexpr std::string_view kDefaultHeader = "DEFAULT";

std::string line_label(int line) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "[line %2d]", line);
  return buffer;
}

std::string reading_from(std::string_view file_path, int line) {
  return "While reading from " + quoted_form(file_path) + " " + line_label(line) + ": ";
}

// "[" name "]" at the start of a trimmed line; text after the "]" is ignored.
std::optional<std::string_view> section_header(std::string_view trimmed) {
  if (trimmed.empty() || trimmed[0] != '[') return std::nullopt;
  const std::size_t close = trimmed.find(']', 1);
  // "[]" is no header: the line goes on to be read as a key line and, having no "=", ends up
  // malformed.
  if (close == std::string_view::npos || close == 1) return std::nullopt;
  return trimmed.substr(1, close - 1);
}

// Serves a single parse: the document is moved out at the end.
class LineParser {
 public:
  LineParser(std::string_view file_path, const std::string* implicit_section) : file_path_(file_path) {
    if (implicit_section != nullptr) open_section(*implicit_section);
  }

  IniParseOutcome parse(std::string_view text) {
    int number = 0;
    LineCursor lines(text);
    while (const auto line = lines.next()) {
      ++number;
      if (!take(*line, number)) break;
    }
    IniParseOutcome outcome;
    if (missing_header_) {
      outcome.missing_header = true;
    } else if (!error_.empty()) {
      outcome.error = std::move(error_);
    } else if (!malformed_.empty()) {
      outcome.error = "Source contains parsing errors: " + quoted_form(file_path_) + malformed_;
    } else {
      outcome.document = std::move(document_);
    }
    return outcome;
  }

 private:
  // Takes one line; false when reading must stop here.
  bool take(const TextLine& line, int number) {
    const std::string_view trimmed = trim(line.text);
    // Tested before the indentation, so a comment between continuation lines neither ends the
    // value nor adds to it.
    if (!trimmed.empty() && (trimmed[0] == '#' || trimmed[0] == ';')) return true;
    if (trimmed.empty()) {
      // Kept inside the value in case a continuation line follows.
      if (open_key_ != nullptr) open_key_->add_blank_line();
      return true;
    }
    const std::size_t indent = indentation(line.text);
    // Tested before headers and "=", so an indented "[x]" or "a = b" below a key belongs to that
    // key's value. The comparison is with the key line, not the previous line: after a key
    // indented by 2, a line indented by 4 continues it and one indented by 2 does not.
    if (open_key_ != nullptr && indent > key_indent_) {
      open_key_->add_continuation(trimmed);
      return true;
    }
    if (const auto name = section_header(trimmed)) return header(std::string(*name), number);
    if (section_ == nullptr) {
      missing_header_ = true;
      return false;
    }
    // The first "=" divides the line, so "a = b = c" gives the key "a" with the value "b = c".
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
      malformed(line, number);
      return true;
    }
    const std::string_view key = trim_end(trimmed.substr(0, equals));
    if (!register_key(key, number)) return false;
    if (key.empty()) {
      malformed(line, number);
      // With no key open, deeper lines after this one are read on their own instead of joining an
      // earlier key.
      open_key_ = nullptr;
      return true;
    }
    add_key(key, trim(trimmed.substr(equals + 1)), number, indent);
    return true;
  }

  bool header(const std::string& name, int number) {
    open_key_ = nullptr;
    if (name == kDefaultHeader) {
      section_ = &document_.defaults;
      return true;
    }
    if (!section_names_.insert(name).second) {
      error_ = reading_from(file_path_, number) + "section " + quoted_form(name) + " already exists";
      return false;
    }
    open_section(name);
    return true;
  }

  void open_section(const std::string& name) {
    // For a name from a header this repeats the insertion made there. It matters for the implicit
    // section, which comes straight from the constructor: a later header of that name is then
    // rejected as a duplicate.
    section_names_.insert(name);
    document_.sections.push_back(RawSection{name, {}, {}});
    section_ = &document_.sections.back();
  }

  // Each key may be given once per section (across all DEFAULT sections too),
  // the empty key of a malformed line included. A new key is indexed here.
  bool register_key(std::string_view key, int number) {
    const bool seen = key.empty() ? !sections_with_empty_key_.insert(section_).second
                                  : section_->find(key) != nullptr;
    if (!seen) {
      // The position is that of the key add_key appends next; nothing may be added to `keys` in
      // between.
      if (!key.empty()) section_->index.insert(key, section_->keys.size());
      return true;
    }
    error_ = reading_from(file_path_, number) + "option " + quoted_form(key) + " in section " +
             quoted_form(section_->name) + " already exists";
    return false;
  }

  void add_key(std::string_view key, std::string_view value, int number, std::size_t indent) {
    section_->keys.push_back(RawKey{key, value, nullptr, 0, number});
    // Adding a key can move the vector's elements, so the pointer is taken anew each time.
    open_key_ = &section_->keys.back();
    key_indent_ = indent;
  }

  void malformed(const TextLine& line, int number) {
    std::string as_read(line.text);
    if (line.ended) as_read += '\n';
    malformed_ += "\n\t" + line_label(number) + ": " + quoted_form(as_read);
  }

  std::string_view file_path_;
  RawDocument document_;
  RawSection* section_ = nullptr;
  RawKey* open_key_ = nullptr;
  std::size_t key_indent_ = 0;
  std::unordered_set<std::string> section_names_;
  std::unordered_set<const RawSection*> sections_with_empty_key_;
  std::string malformed_;
  std::string error_;
  bool missing_header_ = false;
};

}  // namespace

// The document holds views into `text`, which must stay alive and unchanged for as long as the
// document is used.
IniParseOutcome parse_ini_lines(std::string_view text, std::string_view file_path,
                                const std::string* implicit_section) {
  return LineParser(file_path, implicit_section).parse(text);
}

}  // namespace zelvo::config
