#include "apply/norqconfig.h"

#include "apply/template_edits.h"
#include "apply/xml_format.h"
#include "apply/xml_load.h"

namespace zelvo::apply {

host::Result<Node> edit_norqconfig(std::string_view template_document, const config::Section& zelvo_config,
                                   std::string_view mode, bool windows, console::Console& console) {
  host::Result<Node> root = parse_xml(template_document);
  if (root) apply_template_edits(*root, zelvo_config, mode, windows, console);
  return root;
}

host::Result<std::string> render_norqconfig(std::string_view template_document, const config::Section& zelvo_config,
                                            std::string_view mode, bool windows, console::Console& console) {
  host::Result<Node> root = edit_norqconfig(template_document, zelvo_config, mode, windows, console);
  if (!root) return root.error();
  // The output is about the template's size: reserving it up front (plus a
  // little for the edits) writes it into one buffer.
  return prettify_xml(*root, norqconfig_line_ending(windows),
                      template_document.size() + template_document.size() / 16 + 4096);
}

}  // namespace zelvo::apply
