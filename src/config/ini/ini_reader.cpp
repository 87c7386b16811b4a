/*
 * Turns configuration text into the finished record. The text is first parsed into raw sections;
 * each section is then merged with the DEFAULT keys, its references are expanded, and the results
 * are read as literals. The first error abandons the whole record.
 */
#include "config/ini/ini_reader.h"

#include <utility>
#include <vector>

#include "config/ini/interpolation.h"
#include "config/ini/ini_parser.h"
#include "config/literal/literal_reader.h"

namespace zelvo::config {
namespace {

const std::string kImplicitSection = kDefaultSection;

std::string parse_error(std::string_view file_path, const std::string& description) {
  return "Parsing config file '" + std::string(file_path) + "': " + description;
}

// A section's keys with DEFAULT's in front: a key the section sets itself
// takes DEFAULT's place.
std::vector<const RawKey*> merged_keys(const RawSection& defaults, const RawSection& section) {
  // DEFAULT's order comes first: with a=1, b=2 there and b=3, c=4 in the section, the result is
  // a=1, b=3, c=4.
  std::vector<const RawKey*> keys;
  keys.reserve(defaults.keys.size() + section.keys.size());
  for (const RawKey& key : defaults.keys) {
    const RawKey* own = section.find(key.name);
    keys.push_back(own != nullptr ? own : &key);
  }
  for (const RawKey& key : section.keys) {
    if (defaults.find(key.name) == nullptr) keys.push_back(&key);
  }
  return keys;
}

// The section's values: references expanded, then read as literals.
std::optional<Section> build_section(const RawSection& defaults, const RawSection& section, std::string& error) {
  // The section's own key hides DEFAULT's here too, so a DEFAULT value that refers to a key can
  // expand differently in each section.
  const KeyLookup lookup = [&](const std::string& name) -> std::optional<std::string_view> {
    const RawKey* key = section.find(name);
    if (key == nullptr) key = defaults.find(name);
    if (key == nullptr) return std::nullopt;
    return key->value();
  };
  const std::vector<const RawKey*> keys = merged_keys(defaults, section);
  Section values;
  values.reserve(keys.size());
  for (const RawKey* key : keys) {
    const std::string name(key->name);
    const std::string_view raw = key->value();
    if (!has_percent(raw)) {
      values.set(name, value_from_text(raw));
      continue;
    }
    Expansion expansion = expand_references(raw, name, section.name, lookup);
    if (!expansion.value) {
      error = expansion.error + " (line " + std::to_string(key->line) + ")";
      return std::nullopt;
    }
    values.set(name, value_from_text(*expansion.value));
  }
  return values;
}

}  // namespace

IniReadResult parse_config_text(std::string_view text, std::string_view file_path) {
  IniParseOutcome outcome = parse_ini_lines(text, file_path, nullptr);
  // Starts again from the first line with a section already open, so this pass cannot report a
  // missing header. No text is added, so line numbers still match the file.
  if (outcome.missing_header) outcome = parse_ini_lines(text, file_path, &kImplicitSection);
  if (!outcome.document) return {std::nullopt, parse_error(file_path, outcome.error)};

  const RawDocument& document = *outcome.document;
  ConfigDict config;
  // DEFAULT gets no section of its own; a file holding nothing else gives an empty record, and its
  // values are not expanded.
  for (const RawSection& section : document.sections) {
    std::string error;
    auto values = build_section(document.defaults, section, error);
    if (!values) return {std::nullopt, parse_error(file_path, error)};
    config.set(section.name, std::move(*values));
  }
  return {std::move(config), {}};
}

}  // namespace zelvo::config
