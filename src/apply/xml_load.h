#pragma once

#include <string_view>

#include "apply/xml_tree.h"
#include "base/result.h"

namespace zelvo::apply {

// Parses a whole XML document into its root element, in the encoding its
// declaration names (UTF-8 when it names none). Names are found as Python's
// codec registry finds them (any case, '-' and '_' alike, the usual
// aliases): UTF-8 and UTF-16 go to expat's own decoders, the single-byte
// code pages (Windows, ISO-8859, KOI8, Mac, DOS, ...) to their tables, where
// a byte the code page leaves undefined is an error at its place.
// Multi-byte code pages (Shift_JIS, EUC-JP, GB2312, Big5, ...) are refused
// by name: "multi-byte encoding 'Shift_JIS' is not supported at line 1,
// column 31"; so is a name no codec has: "unknown encoding 'x' at ...". Texts and the comments inside the root are kept
// in their places; character data sections become ordinary text; processing
// instructions, the declaration, a document type declaration and comments
// outside the root are dropped.
//
// Entity declarations are refused, so a document can neither expand
// entities in bulk nor name an outside resource; an entity reference that
// nothing declares is refused too. Nothing is ever fetched.
//
// The error of a refused document reads like
// "not well-formed (invalid token) at line 3, column 4" (both from 1).
Result<Node> parse_xml(std::string_view document);

// The deepest element nesting that parse_xml accepts.
inline constexpr std::size_t kMaxXmlDepth = 5000;

}  // namespace zelvo::apply
