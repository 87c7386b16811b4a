/*
 * Translates between C++ values and the JSON lines of the co-process. Requests are all written
 * through line_of(), and configuration values are first tagged with their kind by wire_value(),
 * which calls itself through wire_items() for nested ones. In the other direction parse_reply()
 * sorts a line into a Reply, and nic_records_from() and count_from() check the shape of its value
 * before converting it. Malformed input comes back as an error value with a text, not as an
 * exception.
 */
#include "kernelbypass/bridge_protocol.h"

#include <cstdint>
#include <limits>

#include "config/value.h"

namespace zelvo::kernelbypass {
namespace {

using nlohmann::json;

// ASCII only, and a text that is not valid UTF-8 is mended rather than
// refused: a request line must always be writable.
std::string line_of(const json& message) {
  // The indent of -1 keeps the message on one line, and line breaks inside texts are escaped, so a
  // message cannot be split in two by its contents.
  return message.dump(-1, ' ', true, json::error_handler_t::replace);
}

json wire_items(const std::vector<config::Value>& items) {
  json out = json::array();
  for (const auto& item : items) out.push_back(wire_value(item));
  return out;
}

Result<std::string> text_field(const json& record, const char* name) {
  const auto found = record.find(name);
  if (found == record.end() || !found->is_string()) {
    return Error{std::string("a NIC record has no text ") + name + ": " + line_of(record)};
  }
  return found->get<std::string>();
}

}  // namespace

Reply parse_reply(std::string_view line) {
  Reply reply;
  // With exceptions turned off, text that is not JSON gives a discarded value, which fails the
  // object test below just as a bare number or list does.
  const json message = json::parse(line, nullptr, false);
  if (!message.is_object()) {
    reply.text = "unreadable reply from the package process";
    return reply;
  }
  // Tests for the key, not its value: {"ok": null} is the success of a call that returns nothing.
  if (message.contains("ok")) {
    reply.kind = Reply::Kind::kOk;
    reply.value = message["ok"];
  } else if (message.contains("interrupted")) {
    reply.kind = Reply::Kind::kInterrupted;
  } else if (message.contains("missing") && message["missing"].is_string()) {
    reply.kind = Reply::Kind::kMissingModule;
    reply.text = message["missing"].get<std::string>();
  } else if (message.contains("error") && message["error"].is_string()) {
    // The kind is still kError from the start and changes only if a module is named: {"error":
    // "bad", "module": "m"} becomes kImportError.
    reply.text = message["error"].get<std::string>();
    if (message.contains("module") && message["module"].is_string()) {
      reply.kind = Reply::Kind::kImportError;
      reply.module = message["module"].get<std::string>();
    }
  } else {
    reply.text = "unreadable reply from the package process";
  }
  return reply;
}

std::string plain_request(std::string_view call) { return line_of(json{{"call", call}}); }

std::string disp_nic_list_request(const std::vector<NicRecord>& nics) {
  json records = json::array();
  // The whole record goes out, not just the slot and vendor.
  for (const auto& nic : nics) records.push_back(nic.fields);
  return line_of(json{{"call", "disp_nic_list"}, {"nics", records}});
}

// Only the isolated cores are tagged with their kinds, since they are configuration values; the
// other fields go as ordinary JSON.
std::string save_config_request(const SaveConfigRequest& request, const std::string& file_name) {
  return line_of(json{{"call", "save_config"},
                      {"other_addresses", request.other_addresses},
                      {"mellanox_addresses", request.mellanox_addresses},
                      {"numa_nodes", request.numa_nodes},
                      {"isolated_cores", wire_items(request.isolated_cores)},
                      {"file_name", file_name}});
}

// The single key names the kind, so types that JSON lacks stay distinct: the tuple (True, "a")
// becomes {"tuple": [{"bool": true}, {"str": "a"}]}, and a list differs only in its key.
json wire_value(const config::Value& value) {
  using Kind = config::Value::Kind;
  switch (value.kind) {
    case Kind::kNone: return json{{"none", nullptr}};
    case Kind::kBool: return json{{"bool", value.boolean}};
    case Kind::kInt: return json{{"int", value.integer().decimal()}};
    case Kind::kFloat: return json{{"float", config::float_form(value.real)}};
    case Kind::kComplex:
      return json{{"complex", json::array({config::float_form(value.real), config::float_form(value.imag)})}};
    case Kind::kText: return json{{"str", value.text}};
    case Kind::kBytes: {
      static constexpr char kHex[] = "0123456789abcdef";
      std::string hex;
      for (const char c : value.text) {
        // Where char is signed, a byte from 0x80 up would be negative and index outside the digit
        // table. As unsigned, 0x9c gives 9 and 12, written "9c".
        const auto byte = static_cast<unsigned char>(c);
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0x0f];
      }
      return json{{"bytes", hex}};
    }
    case Kind::kEllipsis: return json{{"ellipsis", nullptr}};
    case Kind::kList: return json{{"list", wire_items(value.items)}};
    case Kind::kTuple: return json{{"tuple", wire_items(value.items)}};
    case Kind::kSet: return json{{"set", wire_items(value.items)}};
    case Kind::kDict: {
      // Pairs in an array instead of a JSON object, because object keys must be text while these
      // keys can be of any kind.
      json entries = json::array();
      for (std::size_t i = 0; i < value.entry_count(); ++i) {
        entries.push_back(json::array({wire_value(value.key_at(i)), wire_value(value.value_at(i))}));
      }
      return json{{"dict", entries}};
    }
  }
  // Reached only for a kind that the switch does not list.
  return json{{"none", nullptr}};
}

// The first bad record fails the whole list, while an empty array gives an empty list and no
// error.
Result<std::vector<NicRecord>> nic_records_from(const json& value) {
  if (!value.is_array()) return Error{"the package did not return a list of NIC records"};
  std::vector<NicRecord> nics;
  for (const auto& record : value) {
    if (!record.is_object()) return Error{"a NIC record is not a mapping: " + line_of(record)};
    auto slot = text_field(record, "Slot");
    if (!slot) return slot.error();
    auto vendor = text_field(record, "Vendor_str");
    if (!vendor) return vendor.error();
    nics.push_back(NicRecord{std::move(*slot), std::move(*vendor), record});
  }
  return nics;
}

Result<std::size_t> count_from(const json& value) {
  // The sign is checked before the value is read as unsigned, where -1 would turn into
  // 18446744073709551615. A number such as 2.0 is refused too, since the library holds it as
  // floating point.
  const bool negative = value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() < 0;
  if (!value.is_number_integer() || negative) {
    return Error{"the package did not return a count: " + line_of(value)};
  }
  const auto count = value.get<std::uint64_t>();
  // Matters where size_t is narrower than 64 bits; the cast below would otherwise drop the high
  // bits.
  if (count > std::numeric_limits<std::size_t>::max()) return Error{"count out of range: " + line_of(value)};
  return static_cast<std::size_t>(count);
}

std::string call_failed_message(std::string_view call, std::string_view reason) {
  std::string text = "QXDPDK call ";
  text += call;
  text += " failed: ";
  text += reason;
  return text;
}

}  // namespace zelvo::kernelbypass
