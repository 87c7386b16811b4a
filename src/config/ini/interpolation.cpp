/*
 * Expands percent references in a value by recursion: plain stretches are copied, "%%" becomes
 * "%", and each "%(name)s" is looked up and, if its raw value holds a "%", expanded in turn into
 * the same output string. The methods expand and reference call each other and pass the depth
 * down; a failure sets error_ and returns false through each level, so run drops the partial
 * output. has_valid_percents stands apart: it checks the form of the references without looking up
 * a name.
 */
#include "config/ini/interpolation.h"

#include "config/value.h"

namespace zelvo::config {
namespace {

// Keeps views of and references to the caller's arguments, so it must not outlive the call that
// makes it.
class Expander {
 public:
  Expander(std::string_view raw_value, const std::string& key, const std::string& section, const KeyLookup& lookup)
      : raw_value_(raw_value), key_(key), section_(section), lookup_(lookup) {}

  Expansion run() {
    std::string out;
    if (!expand(raw_value_, 1, out)) return {std::nullopt, std::move(error_)};
    return {std::move(out), {}};
  }

 private:
  bool expand(std::string_view rest, int depth, std::string& out) {
    // The value itself is depth 1. A key that refers to itself is expanded ten times and fails on
    // entering depth 11, which is what ends a loop.
    if (depth > kMaxInterpolationDepth) {
      error_ = "Recursion limit exceeded in value substitution: option " + quoted_form(key_) + " in section " +
               quoted_form(section_) + " contains an interpolation key which cannot be substituted in " +
               std::to_string(kMaxInterpolationDepth) + " steps. Raw value: " + quoted_form(raw_value_);
      return false;
    }
    while (!rest.empty()) {
      const std::size_t percent = rest.find('%');
      if (percent == std::string_view::npos) {
        out += rest;
        return true;
      }
      out += rest.substr(0, percent);
      rest.remove_prefix(percent);
      const char next = rest.size() > 1 ? rest[1] : '\0';
      if (rest.size() > 1 && next == '%') {
        out += '%';
        rest.remove_prefix(2);
      } else if (rest.size() > 1 && next == '(') {
        if (!reference(rest, depth, out)) return false;
      } else {
        syntax_error("'%' must be followed by '%' or '(', found: " + quoted_form(rest));
        return false;
      }
    }
    return true;
  }

  // Replaces the "%(name)s" that starts `rest`, and moves past it.
  bool reference(std::string_view& rest, int depth, std::string& out) {
    // For "%(dir)s/x" close is 5, the name is the three characters from 2, and seven characters
    // are dropped, leaving "/x". A close of 2 means an empty name.
    const std::size_t close = rest.find(')', 2);
    if (close == std::string_view::npos || close == 2 || close + 1 >= rest.size() || rest[close + 1] != 's') {
      syntax_error("bad interpolation variable reference " + quoted_form(rest));
      return false;
    }
    const std::string name(rest.substr(2, close - 2));
    rest.remove_prefix(close + 2);
    const std::optional<std::string_view> value = lookup_(name);
    if (!value) {
      error_ = "Bad value substitution: option " + quoted_form(key_) + " in section " + quoted_form(section_) +
               " contains an interpolation key " + quoted_form(name) +
               " which is not a valid option name. Raw value: " + quoted_form(raw_value_);
      return false;
    }
    if (!has_percent(*value)) {
      out += *value;
      return true;
    }
    // The view is still being read while deeper lookups run, so lookup_ must return views that
    // later lookups leave valid.
    return expand(*value, depth + 1, out);
  }

  void syntax_error(const std::string& what) {
    error_ = "Bad value substitution: option " + quoted_form(key_) + " in section " + quoted_form(section_) + ": " + what;
  }

  std::string_view raw_value_;
  const std::string& key_;
  const std::string& section_;
  const KeyLookup& lookup_;
  std::string error_;
};

}  // namespace

Expansion expand_references(std::string_view raw_value, const std::string& key, const std::string& section,
                            const KeyLookup& lookup) {
  if (!has_percent(raw_value)) return {std::string(raw_value), {}};
  return Expander(raw_value, key, section, lookup).run();
}

bool has_valid_percents(std::string_view text) {
  // As the reader would see it: "%%" pairs first, then whole references.
  std::string without_pairs;
  // Pairs are taken from the left, so "%%%(a)s" loses its first two characters and leaves the
  // reference "%(a)s", while "%%%" leaves a lone "%" and fails.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    without_pairs += text[i];
  }
  std::string_view rest = without_pairs;
  for (std::size_t percent = rest.find('%'); percent != std::string_view::npos; percent = rest.find('%')) {
    const std::size_t close = rest.find(')', percent + 2);
    const bool reference = percent + 1 < rest.size() && rest[percent + 1] == '(' && close != std::string_view::npos &&
                           close > percent + 2 && close + 1 < rest.size() && rest[close + 1] == 's';
    if (!reference) return false;
    rest.remove_prefix(close + 2);
  }
  return true;
}

}  // namespace zelvo::config
