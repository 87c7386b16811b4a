// Developer tool: rewrites a service XML template for one record and writes
// the result to standard output, as the application would write
// norqconfig.xml. No package is involved.
//
//   xml_apply TEMPLATE RECORD.json [--windows]
//
// RECORD.json is an object of zelvo_config values: null, booleans, numbers,
// texts, arrays (lists) and {"tuple": [...]} for tuples. --windows chooses
// the Windows logger text and line ending. Error lines go to standard error.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "apply/norqconfig.h"
#include "apply/template_edits.h"
#include "host/file_view.h"

namespace {

using zelvo::config::Value;

Value value_from_json(const nlohmann::json& json) {
  if (json.is_null()) return Value::none();
  if (json.is_boolean()) return Value::from_bool(json.get<bool>());
  if (json.is_number_integer()) return Value::from_int(json.get<long long>());
  if (json.is_number_float()) return Value::from_float(json.get<double>());
  if (json.is_string()) return Value::from_text(json.get<std::string>());
  std::vector<Value> items;
  const nlohmann::json& array = json.is_object() ? json.at("tuple") : json;
  for (const auto& item : array) items.push_back(value_from_json(item));
  return json.is_object() ? Value::tuple(std::move(items)) : Value::list(std::move(items));
}

int run(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "--windows")) {
    std::cerr << "usage: xml_apply TEMPLATE RECORD.json [--windows]\n";
    return 2;
  }
  const bool windows = argc == 4;
  zelvo::console::StringSource no_input("");
  zelvo::console::Console console{no_input, std::cerr, false};

  zelvo::config::Section zelvo_config;
  const nlohmann::json record = nlohmann::json::parse(std::ifstream(argv[2]));
  for (const auto& [key, json] : record.items()) {
    zelvo_config.set(key, value_from_json(json));
  }
  const zelvo::config::ZelvoRecord checked(zelvo_config);
  if (const auto problem = zelvo::config::check_core_lists(checked)) {
    zelvo::console::print_error(console, *problem);
    return 1;
  }
  const auto document = zelvo::host::FileView::open(argv[1]);
  if (!document) {
    zelvo::console::print_error(console, document.error().message);
    return 1;
  }
  const auto text = zelvo::apply::render_norqconfig(document.value().text(), checked,
                                                    checked.dpdk_mode() ? "DPDK" : "Socket", windows, console);
  if (!text) {
    zelvo::console::print_error(console, text.error().message);
    return 1;
  }
  std::cout.write(text.value().data(), static_cast<std::streamsize>(text.value().size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "xml_apply: " << error.what() << '\n';
    return 2;
  }
}
