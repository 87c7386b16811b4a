#include "apply/xml_load.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::apply {
namespace {

// expat's XML_TRUE and XML_FALSE are C casts; these say the same in C++.
constexpr XML_Bool kXmlTrue = 1;
constexpr XML_Bool kXmlFalse = 0;

// Builds the tree from expat's events. `open` holds the elements being
// read, innermost last; it is empty before the root starts and after it ends,
// which is how text and comments outside the root are dropped.
struct TreeBuilder {
  XML_Parser parser = nullptr;
  std::optional<Node> root;
  std::vector<Node*> open;
  std::string refusal;  // our own reason to stop, when we stopped the parser

  // Text goes to the tail of the last child, or to the element's own text
  // before its first child.
  std::string& text_target() {
    Node& current = *open.back();
    return current.children.empty() ? current.text : current.children.back().tail;
  }

  void refuse(std::string reason) {
    if (refusal.empty()) refusal = std::move(reason);
    XML_StopParser(parser, kXmlFalse);
  }
};

TreeBuilder& builder_of(void* data) { return *static_cast<TreeBuilder*>(data); }

// Nodes are built in their final place (no temporary node moved in) and the
// attribute list is sized once: a large template has many elements, and each
// saved copy or reallocation counts.
void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
  TreeBuilder& b = builder_of(data);
  if (b.open.size() >= kMaxXmlDepth) {
    b.refuse("elements nested deeper than " + std::to_string(kMaxXmlDepth) + " levels");
    return;
  }
  // The parent's children do not move while the new child is open: only the
  // innermost open element ever gains children.
  Node& element = b.open.empty() ? b.root.emplace() : b.open.back()->children.emplace_back();
  element.tag = name;
  std::size_t bytes = 0;
  for (const XML_Char** text = attributes; *text != nullptr; ++text) bytes += std::char_traits<char>::length(*text) + 1;
  element.attributes.reserve(bytes);
  for (const XML_Char** pair = attributes; *pair != nullptr; pair += 2) element.attributes.add(pair[0], pair[1]);
  b.open.push_back(&element);
}

// A child list grows by doubling while it is read, which leaves up to half
// of it unused; in a large template that slack is a good part of the tree.
// Its length is known once the element ends, so it is trimmed then.
void on_end(void* data, const XML_Char*) {
  TreeBuilder& b = builder_of(data);
  if (b.open.empty()) return;
  b.open.back()->children.shrink_to_fit();
  b.open.pop_back();
}

void on_text(void* data, const XML_Char* text, int length) {
  TreeBuilder& b = builder_of(data);
  if (b.open.empty()) return;
  b.text_target().append(text, static_cast<std::size_t>(length));
}

void on_comment(void* data, const XML_Char* text) {
  TreeBuilder& b = builder_of(data);
  if (b.open.empty()) return;
  Node& comment = b.open.back()->children.emplace_back();
  comment.kind = Node::Kind::kComment;
  comment.text = text;
}

void on_entity_declaration(void* data, const XML_Char* name, int, const XML_Char*, int, const XML_Char*,
                           const XML_Char*, const XML_Char*, const XML_Char*) {
  builder_of(data).refuse(std::string("entity declarations are not allowed (entity '") + name + "')");
}

void on_skipped_entity(void* data, const XML_Char* name, int) {
  builder_of(data).refuse(std::string("undefined entity '") + name + "'");
}

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

std::string position_of(XML_Parser parser) {
  return " at line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
         std::to_string(XML_GetCurrentColumnNumber(parser) + 1);
}

}  // namespace

host::Result<Node> parse_xml(std::string_view document) {
  const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
  if (!parser) return host::Error{"out of memory"};
  TreeBuilder builder;
  builder.parser = parser.get();
  XML_SetUserData(parser.get(), &builder);
  XML_SetElementHandler(parser.get(), on_start, on_end);
  XML_SetCharacterDataHandler(parser.get(), on_text);
  XML_SetCommentHandler(parser.get(), on_comment);
  XML_SetEntityDeclHandler(parser.get(), on_entity_declaration);
  XML_SetSkippedEntityHandler(parser.get(), on_skipped_entity);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

  // XML_Parse takes an int length: feed large documents in pieces.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::size_t offset = 0;
  do {
    const std::size_t length = std::min(kPiece, document.size() - offset);
    const bool last = offset + length == document.size();
    if (XML_Parse(parser.get(), document.data() + offset, static_cast<int>(length), last ? kXmlTrue : kXmlFalse) !=
        XML_STATUS_OK) {
      const std::string reason = !builder.refusal.empty()
                                     ? builder.refusal
                                     : std::string(XML_ErrorString(XML_GetErrorCode(parser.get())));
      return host::Error{reason + position_of(parser.get())};
    }
    offset += length;
  } while (offset < document.size());
  if (!builder.root) return host::Error{"no element found" + position_of(parser.get())};
  return std::move(*builder.root);
}

}  // namespace zelvo::apply
