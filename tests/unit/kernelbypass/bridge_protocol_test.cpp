/*
 * Covers the text exchanged with the package process in both directions, as plain function calls
 * without a process or a channel. Replies are parsed into a kind with its text or value, and the
 * results inside them are checked further as NIC records or counts. Requests are built as single
 * JSON lines, in which configuration values are tagged with their type so that the Python side can
 * tell 3 from "3".
 */
#include "kernelbypass/bridge_protocol.h"

#include <gtest/gtest.h>

namespace zelvo::kernelbypass {
namespace {

using config::Value;
using nlohmann::json;

// The same "error" key gives two kinds: alone it is a failed call, and with "module" beside it an
// import error. For a missing module the name arrives in `text`, while `module` stays empty.
TEST(BridgeProtocolTest, RepliesByKind) {
  struct Case {
    const char* line;
    Reply::Kind kind;
    const char* text;
    const char* module;
  };
  // Broken JSON, a reply that is not an object, an object without a known key and an error that is
  // not text share one fallback message, so no malformed reply goes unreported.
  const Case cases[] = {
      {R"({"ok": [1, 2]})", Reply::Kind::kOk, "", ""},
      {R"({"ok": null})", Reply::Kind::kOk, "", ""},
      {R"({"error": "ValueError: bad slot"})", Reply::Kind::kError, "ValueError: bad slot", ""},
      {R"({"interrupted": true})", Reply::Kind::kInterrupted, "", ""},
      {R"({"missing": "qxhwinfo"})", Reply::Kind::kMissingModule, "qxhwinfo", ""},
      {R"({"error": "RuntimeError: x", "module": "qxtools"})", Reply::Kind::kImportError, "RuntimeError: x", "qxtools"},
      {R"({"ok": )", Reply::Kind::kError, "unreadable reply from the package process", ""},
      {R"([1])", Reply::Kind::kError, "unreadable reply from the package process", ""},
      {R"({"other": 1})", Reply::Kind::kError, "unreadable reply from the package process", ""},
      {R"({"error": 5})", Reply::Kind::kError, "unreadable reply from the package process", ""},
  };
  for (const auto& c : cases) {
    const Reply reply = parse_reply(c.line);
    EXPECT_EQ(reply.kind, c.kind) << c.line;
    EXPECT_EQ(reply.text, c.text) << c.line;
    EXPECT_EQ(reply.module, c.module) << c.line;
  }
  EXPECT_EQ(parse_reply(R"({"ok": [1, 2]})").value, json::array({1, 2}));
}

// Integers and floats travel as text, so their size and form do not depend on JSON numbers. A
// dictionary becomes a list of pairs, because JSON allows only text as a key while Python allows
// other types too.
TEST(BridgeProtocolTest, ValuesKeepTheirKind) {
  struct Case {
    Value value;
    const char* wire;
  };
  // The bytes case gives its length of 2 explicitly, since a plain C string would stop at the
  // leading zero byte. The two bytes 00 and ff become the hex text "00ff".
  const Case cases[] = {
      {Value::from_int(-3), R"({"int":"-3"})"},
      {Value::from_integer(config::Integer{false, "1180591620717411303424"}), R"({"int":"1180591620717411303424"})"},
      {Value::from_text("3"), R"({"str":"3"})"},
      {Value::from_text("caf\xc3\xa9"), R"({"str":"caf\u00e9"})"},
      {Value::from_bool(true), R"({"bool":true})"},
      {Value::none(), R"({"none":null})"},
      {Value::from_float(0.5), R"({"float":"0.5"})"},
      {Value::from_complex(1.0, -2.0), R"({"complex":["1.0","-2.0"]})"},
      {Value::from_bytes(std::string("\x00\xff", 2)), R"({"bytes":"00ff"})"},
      {Value::ellipsis(), R"({"ellipsis":null})"},
      {Value::list({Value::from_int(1), Value::from_text("a")}), R"({"list":[{"int":"1"},{"str":"a"}]})"},
      {Value::tuple({Value::from_int(1)}), R"({"tuple":[{"int":"1"}]})"},
      {Value::set({}), R"({"set":[]})"},
      {Value::dict({{Value::from_text("k"), Value::from_int(2)}}), R"({"dict":[[{"str":"k"},{"int":"2"}]]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(wire_value(c.value).dump(-1, ' ', true), c.wire) << c.wire;
}

TEST(BridgeProtocolTest, RequestsAreSingleAsciiLines) {
  EXPECT_EQ(plain_request("reserve_nic"), R"({"call":"reserve_nic"})");
  SaveConfigRequest request;
  request.other_addresses = {"0000:3b:00.0"};
  request.numa_nodes = 2;
  request.isolated_cores = {Value::from_int(2)};
  // The file name holds a real line break. The expected text is a raw string, so its \n is a
  // backslash and an n: the break is escaped and cannot cut the request in two. The keys come out
  // sorted, not in the order of the struct.
  EXPECT_EQ(save_config_request(request, "/tmp/t\xc3\xa9\nx"),
            R"({"call":"save_config","file_name":"/tmp/t\u00e9\nx","isolated_cores":[{"int":"2"}],)"
            R"("mellanox_addresses":[],"numa_nodes":2,"other_addresses":["0000:3b:00.0"]})");
  // A text that is not UTF-8 is mended, not refused.
  const std::string line = save_config_request(SaveConfigRequest{}, "bad\xff");
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_NE(line.find(R"("file_name":"bad\ufffd")"), std::string::npos) << line;
}

TEST(BridgeProtocolTest, DisplayRequestSendsTheWholeRecords) {
  const json fields = {{"Slot", "0000:3b:00.0"}, {"Vendor_str", "Intel"}, {"Ports", {1, 2}}};
  // Only `fields` is sent; the separate slot and vendor copies add nothing to the line. The json
  // type sorts keys, so Ports moves to the front.
  EXPECT_EQ(disp_nic_list_request({NicRecord{"0000:3b:00.0", "Intel", fields}}),
            R"({"call":"disp_nic_list","nics":[{"Ports":[1,2],"Slot":"0000:3b:00.0","Vendor_str":"Intel"}]})");
}

TEST(BridgeProtocolTest, NicRecordsNeedTextSlotAndVendor) {
  const auto good = nic_records_from(json::parse(R"([{"Slot": "a", "Vendor_str": "Mellanox", "Device": "x"}])"));
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good.value()[0].slot, "a");
  EXPECT_EQ(good.value()[0].vendor_str, "Mellanox");
  EXPECT_EQ(good.value()[0].fields["Device"], "x");
  // An empty list passes, since having no NICs is not an error.
  EXPECT_TRUE(nic_records_from(json::array()).ok());

  struct Case {
    const char* reply;
    const char* message;
  };
  // A list is required first, then a mapping for each entry, then a text Slot and a text
  // Vendor_str. A null vendor is refused like an absent one, and the message quotes the offending
  // entry.
  const Case bad[] = {
      {R"(null)", "the package did not return a list of NIC records"},
      {R"({"Slot": "a"})", "the package did not return a list of NIC records"},
      {R"(["a"])", R"(a NIC record is not a mapping: "a")"},
      {R"([{"Vendor_str": "v"}])", R"(a NIC record has no text Slot: {"Vendor_str":"v"})"},
      {R"([{"Slot": "a", "Vendor_str": null}])", R"(a NIC record has no text Vendor_str: {"Slot":"a","Vendor_str":null})"},
  };
  for (const auto& c : bad) {
    const auto result = nic_records_from(json::parse(c.reply));
    ASSERT_FALSE(result.ok()) << c.reply;
    EXPECT_EQ(result.error().message, c.message);
  }
}

TEST(BridgeProtocolTest, CountsAreNonNegativeIntegers) {
  EXPECT_EQ(count_from(json(2)).value(), 2U);
  // The library stores a parsed 3 as unsigned but json(2) as signed, so both forms have to be
  // accepted.
  EXPECT_EQ(count_from(json::parse("3")).value(), 3U);
  EXPECT_EQ(count_from(json(0)).value(), 0U);
  // A negative number is refused, not wrapped round to a huge count; 1.5 is not cut down to 1, and
  // the text "2" is not converted.
  EXPECT_FALSE(count_from(json(-1)).ok());
  EXPECT_FALSE(count_from(json(1.5)).ok());
  EXPECT_FALSE(count_from(json("2")).ok());
}

}  // namespace
}  // namespace zelvo::kernelbypass
