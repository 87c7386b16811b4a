#pragma once

#include <string_view>

#include "apply/xml_tree.h"
#include "host/error.h"

namespace zelvo::apply {

// Parses a whole XML document into its root element, in the encoding its
// declaration names (UTF-8 when it names none; UTF-8, UTF-16, ISO-8859-1 and
// US-ASCII are understood). Texts and the comments inside the root are kept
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
host::Result<Node> parse_xml(std::string_view document);

// The deepest element nesting that parse_xml accepts.
inline constexpr std::size_t kMaxXmlDepth = 5000;

}  // namespace zelvo::apply
