/*
 * Turns a template and a record into the edited XML tree. checked_zelvo_record has to come first,
 * because the edits do not check the values again. edit_norqconfig parses and edits;
 * build_norqconfig gives it the template file of the mode, and render_norqconfig gives it a text
 * in memory and formats the result.
 */
#include "apply/norqconfig.h"

#include "apply/template_edits.h"
#include "apply/xml_format.h"
#include "apply/xml_load.h"
#include "host/file_view.h"
#include "host/files.h"
#include "host/utf8_path.h"

namespace zelvo::apply {

std::optional<config::ZelvoRecord> checked_zelvo_record(const config::ConfigDict& config_dict,
                                                        console::Console& console) {
  Result<config::ZelvoRecord> record = config::checked_zelvo_record(config_dict);
  if (!record) {
    console::print_error(console, record.error().message);
    return std::nullopt;
  }
  // Refused before anything is written: a file no XML parser can read
  // would stop the service.
  if (const auto problem = check_xml_values(record.value())) {
    console::print_error(console, *problem);
    return std::nullopt;
  }
  return record.value();
}

Result<Node> edit_norqconfig(std::string_view template_document, const config::ZelvoRecord& record,
                                   std::string_view mode, bool windows, console::Console& console) {
  Result<Node> root = parse_xml(template_document);
  // The tree is edited in place inside the result; a parse error has no tree to edit and goes back
  // as it is.
  if (root) apply_template_edits(*root, record, mode, windows, console);
  return root;
}

std::optional<Node> build_norqconfig(const std::filesystem::path& service_folder, const config::ZelvoRecord& record,
                                     bool dpdk, bool windows, console::Console& console) {
  const std::filesystem::path template_path = service_folder / template_name(dpdk);
  // Both failures below, an unreadable file and XML that is not well-formed, start with this text
  // and differ only in the reason.
  const std::string template_error = "Could not read template '" + host::utf8_from_path(template_path) + "': ";
  // The view stays open until the function returns, so the text outlives the parse.
  const Result<host::FileView> document = host::FileView::open(template_path);
  if (!document) {
    console::print_error(console, template_error + host::reason_of(document.error()));
    return std::nullopt;
  }
  Result<Node> tree =
      edit_norqconfig(document.value().text(), record, dpdk ? "DPDK" : "Socket", windows, console);
  if (!tree) {
    console::print_error(console, template_error + tree.error().message);
    return std::nullopt;
  }
  // Moving hands the tree over without copying all its nodes.
  return std::move(tree.value());
}

// Holds the whole text in memory, where apply_config streams it to the file. A template of 64,000
// bytes reserves 64,000 + 4,000 + 4,096 = 72,096 bytes.
Result<std::string> render_norqconfig(std::string_view template_document, const config::ZelvoRecord& record,
                                            std::string_view mode, bool windows, console::Console& console) {
  Result<Node> root = edit_norqconfig(template_document, record, mode, windows, console);
  if (!root) return root.error();
  // The output is about the template's size: reserving it up front (plus a
  // little for the edits) writes it into one buffer.
  return prettify_xml(*root, norqconfig_line_ending(windows),
                      template_document.size() + template_document.size() / 16 + 4096);
}

}  // namespace zelvo::apply
