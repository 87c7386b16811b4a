#include "apply/xml_format.h"

#include "config/unicode_props.h"

namespace zelvo::apply {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" ?>";
constexpr std::string_view kIndentStep = "   ";

void append_escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

// An attribute value holding a tab or a line break can only have come from
// a character reference; writing the character itself would turn it into a
// blank when the file is read again, so it stays a reference.
void append_escaped_attribute(std::string& out, std::string_view value) {
  for (const char c : value) {
    switch (c) {
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: append_escaped(out, std::string_view(&c, 1));
    }
  }
}

// Comments are written as they are, but characters beyond ASCII become
// decimal references.
void append_comment_text(std::string& out, std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t start = position;
    const char32_t code = config::decode_utf8(text, position);
    if (code < 0x80) {
      out.append(text.substr(start, position - start));
    } else {
      out += "&#" + std::to_string(static_cast<unsigned long>(code)) + ";";
    }
  }
}

// Writes one node and its tail as lines ending in "\n", before the filter.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void node(const Node& node, const std::string& indent) {
    if (node.is_element()) {
      element(node, indent);
    } else {
      out_ += indent;
      out_ += "<!--";
      append_comment_text(out_, node.text);
      out_ += "-->\n";
    }
  }

 private:
  void element(const Node& node, const std::string& indent) {
    out_ += indent;
    out_ += '<';
    out_ += node.tag;
    for (const Attribute& attribute : node.attributes) {
      out_ += ' ';
      out_ += attribute.name;
      out_ += "=\"";
      append_escaped_attribute(out_, attribute.value);
      out_ += '"';
    }
    if (node.children.empty() && node.text.empty()) {
      out_ += "/>\n";
      return;
    }
    out_ += '>';
    if (node.children.empty()) {
      append_escaped(out_, node.text);
    } else {
      out_ += '\n';
      const std::string deeper = indent + std::string(kIndentStep);
      text_line(node.text, deeper);
      for (const Node& child : node.children) {
        this->node(child, deeper);
        text_line(child.tail, deeper);
      }
      out_ += indent;
    }
    out_ += "</";
    out_ += node.tag;
    out_ += ">\n";
  }

  void text_line(std::string_view text, const std::string& indent) {
    if (text.empty()) return;
    out_ += indent;
    append_escaped(out_, text);
    out_ += '\n';
  }

  std::string& out_;
};

bool is_blank_line(std::string_view line) {
  std::size_t position = 0;
  while (position < line.size()) {
    if (!is_white_space(config::decode_utf8(line, position))) return false;
  }
  return true;
}

// Keeps the lines that hold more than white space, joined with `line_ending`.
std::string join_content_lines(std::string_view text, std::string_view line_ending) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (!is_blank_line(line)) {
      if (!out.empty()) out += line_ending;
      out += line;
    }
    start = end + 1;
  }
  return out;
}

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

std::string prettify_xml(const Node& root, std::string_view line_ending) {
  std::string raw(kDeclaration);
  raw += '\n';
  Writer(raw).node(root, "");
  return join_content_lines(raw, line_ending);
}

}  // namespace zelvo::apply
