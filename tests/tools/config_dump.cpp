// config_dump FILE [--write OUT]
//
// Reads FILE with the configuration reader and prints one line per key:
// section, key and the text form of a one-element list holding the value,
// separated by tabs, in file order. With --write, also writes the record to
// OUT with the configuration writer. Exits 1 when reading or writing fails,
// after the reader or writer printed its error line (without colour).
#include <iostream>
#include <string>

#include "config/config_file.h"
#include "config/value.h"
#include "console/byte_source.h"
#include "console/console.h"

namespace {

int usage() {
  std::cerr << "usage: config_dump FILE [--write OUT]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zelvo;
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--write")) return usage();
  console::StdinSource input;
  console::Console console{input, std::cout, false};

  const auto config = config::read_config_file(console, argv[1]);
  if (!config) {
    console.flush();
    return 1;
  }
  for (const auto& [section, keys] : *config) {
    for (const auto& [key, value] : keys) {
      console.line(section + "\t" + key + "\t" + config::text_form(config::Value::list({value})));
    }
  }
  const bool written = argc != 4 || config::write_config_file(console, argv[3], *config);
  console.flush();
  return written ? 0 : 1;
}
