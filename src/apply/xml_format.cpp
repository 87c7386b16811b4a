#include "apply/xml_format.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text/utf8.h"

namespace zelvo::apply {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" ?>";
constexpr std::size_t kIndentStep = 3;

// Byte classes for the scans below. A template is mostly plain text, so the
// writer looks bytes up in one table and copies whole runs of plain bytes at
// once instead of appending character by character.
enum ByteClass : std::uint8_t {
  kPlain = 0,
  kTextSpecial = 1,       // needs escaping or ends a line in a text
  kAttributeSpecial = 2,  // needs escaping in an attribute value
  kAsciiSpace = 4,        // white space for the blank-line filter
};

constexpr std::array<std::uint8_t, 256> make_byte_classes() {
  std::array<std::uint8_t, 256> classes{};
  for (const char c : {'&', '<', '>', '"', '\n'}) classes[static_cast<unsigned char>(c)] = kTextSpecial | kAttributeSpecial;
  for (const char c : {'\t', '\r'}) classes[static_cast<unsigned char>(c)] = kAttributeSpecial;
  for (unsigned c = 0x09; c <= 0x0D; ++c) classes[c] |= kAsciiSpace;
  for (unsigned c = 0x1C; c <= 0x20; ++c) classes[c] |= kAsciiSpace;
  return classes;
}

constexpr std::array<std::uint8_t, 256> kByteClasses = make_byte_classes();

std::uint8_t class_of(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

// Where the next byte of class `wanted` is, or the end of `text`.
std::size_t find_class(std::string_view text, std::size_t from, std::uint8_t wanted) {
  while (from < text.size() && (class_of(text[from]) & wanted) == 0) ++from;
  return from;
}

std::string_view entity_for(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    // An attribute value holding a tab or a line break can only have come
    // from a character reference; writing the character itself would turn it
    // into a blank when the file is read again, so it stays a reference.
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    default: return "&#13;";
  }
}

bool is_blank_line(std::string_view line) {
  std::size_t position = 0;
  while (position < line.size()) {
    const char c = line[position];
    if (static_cast<unsigned char>(c) < 0x80) {
      if ((class_of(c) & kAsciiSpace) == 0) return false;
      ++position;
    } else if (!is_white_space(text::decode_utf8(line, position))) {
      return false;
    }
  }
  return true;
}

// Writes the text straight into the output: each line is checked for
// content as it ends, and a line of white space only is taken back at once.
// This keeps one buffer for the whole output instead of writing all lines
// and then copying the kept ones. With a sink, the kept lines are handed on
// whenever the buffer has grown past kFlushSize, so the buffer stays small
// and its pages stay in the cache; the last line ending is held back, since
// the line after it may yet be dropped or be the last.
class LineWriter {
 public:
  static constexpr std::size_t kFlushSize = 64 * 1024;

  LineWriter(std::string& out, std::string_view line_ending, const std::function<void(std::string_view)>* sink)
      : out_(out), line_ending_(line_ending), sink_(sink) {}

  void put(std::string_view text) { out_.append(text); }
  void put(char c) { out_ += c; }

  void indent(std::size_t depth) {
    static constexpr std::string_view kBlanks = "                                                                ";
    for (std::size_t left = depth * kIndentStep; left > 0;) {
      const std::size_t count = std::min(left, kBlanks.size());
      out_.append(kBlanks.substr(0, count));
      left -= count;
    }
  }

  // A line that holds a tag has content: no need to look at it again.
  void end_tag_line() {
    out_ += line_ending_;
    if (sink_ != nullptr && out_.size() >= kFlushSize) {
      (*sink_)(std::string_view(out_).substr(0, out_.size() - line_ending_.size()));
      out_.erase(0, out_.size() - line_ending_.size());
    }
    line_start_ = out_.size();
  }

  void end_line() {
    if (is_blank_line(std::string_view(out_).substr(line_start_))) {
      out_.resize(line_start_);
    } else {
      end_tag_line();
    }
  }

  // Text with `&`, `<`, `>` and `"` escaped; its line feeds end lines.
  void put_escaped(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
      const std::size_t special = find_class(text, position, kTextSpecial);
      out_.append(text.substr(position, special - position));
      if (special == text.size()) return;
      if (text[special] == '\n') {
        end_line();
      } else {
        out_ += entity_for(text[special]);
      }
      position = special + 1;
    }
  }

  void put_escaped_attribute(std::string_view value) {
    std::size_t position = 0;
    while (position < value.size()) {
      const std::size_t special = find_class(value, position, kAttributeSpecial);
      out_.append(value.substr(position, special - position));
      if (special == value.size()) return;
      out_ += entity_for(value[special]);
      position = special + 1;
    }
  }

  // Comments are written as they are, but characters beyond ASCII become
  // decimal references; their line feeds end lines.
  void put_comment_text(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
      const std::size_t start = position;
      const char32_t code = text::decode_utf8(text, position);
      if (code == '\n') {
        end_line();
      } else if (code < 0x80) {
        out_.append(text.substr(start, position - start));
      } else {
        out_ += "&#" + std::to_string(static_cast<unsigned long>(code)) + ";";
      }
    }
  }

  // Lines are joined with the line ending, with none after the last one.
  void finish() {
    if (out_.size() > line_start_ && is_blank_line(std::string_view(out_).substr(line_start_))) {
      out_.resize(line_start_);
    }
    if (out_.size() == line_start_ && !out_.empty()) out_.resize(out_.size() - line_ending_.size());
    if (sink_ != nullptr) {
      (*sink_)(out_);
      out_.clear();
    }
  }

 private:
  std::string& out_;
  std::string_view line_ending_;
  const std::function<void(std::string_view)>* sink_;
  std::size_t line_start_ = 0;
};

// Writes one node and the lines of its texts.
class Writer {
 public:
  explicit Writer(LineWriter& lines) : lines_(lines) {}

  void node(const Node& node, std::size_t depth) {
    if (node.is_element()) {
      element(node, depth);
    } else {
      lines_.indent(depth);
      lines_.put("<!--");
      lines_.put_comment_text(node.text);
      lines_.put("-->");
      lines_.end_tag_line();
    }
  }

 private:
  void element(const Node& node, std::size_t depth) {
    lines_.indent(depth);
    lines_.put('<');
    lines_.put(node.tag);
    for (const Attribute attribute : node.attributes) {
      lines_.put(' ');
      lines_.put(attribute.name);
      lines_.put("=\"");
      lines_.put_escaped_attribute(attribute.value);
      lines_.put('"');
    }
    if (node.children.empty() && node.text.empty()) {
      lines_.put("/>");
      lines_.end_tag_line();
      return;
    }
    lines_.put('>');
    if (node.children.empty()) {
      lines_.put_escaped(node.text);
    } else {
      lines_.end_tag_line();
      text_line(node.text, depth + 1);
      for (const Node& child : node.children) {
        this->node(child, depth + 1);
        text_line(child.tail, depth + 1);
      }
      lines_.indent(depth);
    }
    lines_.put("</");
    lines_.put(node.tag);
    lines_.put('>');
    lines_.end_tag_line();
  }

  // A text of white space only would give blank lines only, which are
  // dropped: the usual indentation between elements is skipped at once.
  void text_line(std::string_view text, std::size_t depth) {
    if (is_blank_line(text)) return;
    lines_.indent(depth);
    lines_.put_escaped(text);
    lines_.end_line();
  }

  LineWriter& lines_;
};

}  // namespace

bool is_white_space(char32_t code) {
  if ((code >= 0x09 && code <= 0x0D) || (code >= 0x1C && code <= 0x20)) return true;
  if (code < 0x85) return false;
  switch (code) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return code >= 0x2000 && code <= 0x200A;
  }
}

namespace {

void write_document(const Node& root, LineWriter& lines) {
  lines.put(kDeclaration);
  lines.end_line();
  Writer(lines).node(root, 0);
  lines.finish();
}

}  // namespace

std::string prettify_xml(const Node& root, std::string_view line_ending, std::size_t expected_size) {
  std::string out;
  out.reserve(expected_size);
  LineWriter lines(out, line_ending, nullptr);
  write_document(root, lines);
  return out;
}

void prettify_xml_to(const Node& root, std::string_view line_ending,
                     const std::function<void(std::string_view)>& write) {
  std::string buffer;
  buffer.reserve(LineWriter::kFlushSize * 2);
  LineWriter lines(buffer, line_ending, &write);
  write_document(root, lines);
}

}  // namespace zelvo::apply
