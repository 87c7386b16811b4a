#include "apply/xml_load.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apply/xml_encodings.h"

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
  std::string_view document;
  std::optional<Node> root;
  std::vector<Node*> open;
  std::string refusal;  // our own reason to stop, when we stopped the parser
  // Set when the declaration names another spelling of UTF-8 or UTF-16:
  // the name of expat's own decoder, to read the document again with.
  const char* expat_decoder = nullptr;
  // The declared name, when a code table was handed to expat (which may
  // still refuse the table).
  std::string table_encoding;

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

// A UTF-8 byte order mark says the document is UTF-8; a declaration that
// names a single-byte code page contradicts it, as one naming UTF-16 in a
// document of bytes does. expat would follow the declaration.
void on_declaration(void* data, const XML_Char*, const XML_Char* encoding_name, int) {
  TreeBuilder& b = builder_of(data);
  if (encoding_name == nullptr || !starts_with_utf8_mark(b.document)) return;
  const std::optional<XmlEncoding> encoding = find_xml_encoding(encoding_name);
  if (encoding && encoding->kind == tables::EncodingKind::kSingleByte) {
    b.refuse(XML_ErrorString(XML_ERROR_INCORRECT_ENCODING));
  }
}

// expat decodes the names UTF-8, UTF-16, UTF-16BE, UTF-16LE, ISO-8859-1 and
// US-ASCII itself and asks here for any other name a declaration gives.
// expat hands it the data given with the handler, not the user data.
int on_unknown_encoding(void* data, const XML_Char* name, XML_Encoding* info) {
  TreeBuilder& b = builder_of(data);
  const std::optional<XmlEncoding> encoding = find_xml_encoding(name);
  if (!encoding) {
    b.refusal = std::string("unknown encoding '") + name + "'";
    return XML_STATUS_ERROR;
  }
  if (encoding->kind == tables::EncodingKind::kMultiByte) {
    b.refusal = std::string("multi-byte encoding '") + name + "' is not supported";
    return XML_STATUS_ERROR;
  }
  if (!fits_document_start(encoding->kind, b.document)) {
    b.refusal = XML_ErrorString(XML_ERROR_INCORRECT_ENCODING);
    return XML_STATUS_ERROR;
  }
  if (const char* decoder = expat_decoder_name(encoding->kind)) {
    b.expat_decoder = decoder;
    return XML_STATUS_ERROR;
  }
  for (std::size_t byte = 0; byte < 256; ++byte) {
    const char16_t code = encoding->table[byte];
    info->map[byte] = code == tables::kUndefinedByte ? -1 : static_cast<int>(code);
  }
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  b.table_encoding = name;
  return XML_STATUS_OK;
}

std::string reason_of_failure(const TreeBuilder& b) {
  if (!b.refusal.empty()) return b.refusal;
  const XML_Error code = XML_GetErrorCode(b.parser);
  // expat takes a code table only when it keeps the ASCII characters that
  // XML's syntax is made of in their places (EBCDIC does not).
  if (code == XML_ERROR_UNKNOWN_ENCODING && !b.table_encoding.empty()) {
    return "encoding '" + b.table_encoding + "' is not ASCII-compatible";
  }
  return XML_ErrorString(code);
}

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

std::string position_of(XML_Parser parser) {
  return " at line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
         std::to_string(XML_GetCurrentColumnNumber(parser) + 1);
}

// One reading of the document. An `encoding` overrides what the declaration
// names; `expat_decoder` is set when the declaration names another spelling
// of UTF-8 or UTF-16.
Result<Node> read_document(std::string_view document, const XML_Char* encoding, const char*& expat_decoder) {
  const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(encoding));
  if (!parser) return Error{"out of memory"};
  TreeBuilder builder;
  builder.parser = parser.get();
  builder.document = document;
  XML_SetUserData(parser.get(), &builder);
  XML_SetElementHandler(parser.get(), on_start, on_end);
  XML_SetCharacterDataHandler(parser.get(), on_text);
  XML_SetCommentHandler(parser.get(), on_comment);
  XML_SetXmlDeclHandler(parser.get(), on_declaration);
  XML_SetEntityDeclHandler(parser.get(), on_entity_declaration);
  XML_SetSkippedEntityHandler(parser.get(), on_skipped_entity);
  XML_SetUnknownEncodingHandler(parser.get(), on_unknown_encoding, &builder);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

  // XML_Parse takes an int length: feed large documents in pieces.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::size_t offset = 0;
  do {
    const std::size_t length = std::min(kPiece, document.size() - offset);
    const bool last = offset + length == document.size();
    if (XML_Parse(parser.get(), document.data() + offset, static_cast<int>(length), last ? kXmlTrue : kXmlFalse) !=
        XML_STATUS_OK) {
      expat_decoder = builder.expat_decoder;
      return Error{reason_of_failure(builder) + position_of(parser.get())};
    }
    offset += length;
  } while (offset < document.size());
  if (!builder.root) return Error{"no element found" + position_of(parser.get())};
  return std::move(*builder.root);
}

}  // namespace

Result<Node> parse_xml(std::string_view document) {
  const char* expat_decoder = nullptr;
  Result<Node> root = read_document(document, nullptr, expat_decoder);
  if (expat_decoder == nullptr) return root;
  // expat stops at the declaration, before any content; a name given to a
  // new parser is taken over the declaration's, so expat's own decoder
  // reads the document from its start.
  const char* unused = nullptr;
  return read_document(document, expat_decoder, unused);
}

}  // namespace zelvo::apply
