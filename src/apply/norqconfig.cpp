#include "apply/norqconfig.h"

#include "apply/template_edits.h"
#include "apply/xml_format.h"
#include "apply/xml_load.h"

namespace zelvo::apply {

host::Result<std::string> render_norqconfig(std::string_view template_document, const config::Section& zelvo_config,
                                            std::string_view mode, bool windows, console::Console& console) {
  host::Result<Node> root = parse_xml(template_document);
  if (!root) return root.error();
  apply_template_edits(*root, zelvo_config, mode, windows, console);
  return prettify_xml(*root, windows ? "\r\n" : "\n");
}

}  // namespace zelvo::apply
