#pragma once

#include <string>
#include <utility>
#include <vector>

#include "apply/xml_attributes.h"

namespace zelvo::apply {

// One node of a parsed document, shaped like ElementTree's: an element, or a
// comment inside the root element. Texts are UTF-8. The text that follows a
// node up to its next sibling (or its parent's end) belongs to the node as
// its tail, so removing a node takes that text with it.
struct Node {
  enum class Kind { kElement, kComment };

  Kind kind = Kind::kElement;
  std::string tag;                    // element name; empty for a comment
  AttributeList attributes;
  std::string text;                   // element: text before its first child; comment: the comment
  std::string tail;
  std::vector<Node> children;

  static Node element(std::string tag) {
    Node node;
    node.tag = std::move(tag);
    return node;
  }
  static Node comment(std::string text) {
    Node node;
    node.kind = Kind::kComment;
    node.text = std::move(text);
    return node;
  }

  bool is_element() const { return kind == Kind::kElement; }
  // The element with this tag; comments never match.
  bool has_tag(std::string_view name) const { return is_element() && tag == name; }
};

}  // namespace zelvo::apply
