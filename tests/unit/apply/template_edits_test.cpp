/*
 * Checks how a configuration record is merged into an XML template, mostly by comparing the whole
 * output text. The table cases go through rewrite(), which renders a template with a string-backed
 * console and returns both the XML and the messages. Further tests call the removal and addition
 * steps directly on a small node tree, where the text after a node is kept in that node's tail.
 * The last test covers the check that refuses values XML cannot hold, which works on the record
 * alone.
 */
#include "apply/template_edits.h"

#include <gtest/gtest.h>

#include <sstream>

#include "apply/norqconfig.h"

namespace zelvo::apply {
namespace {

using config::Value;

// Takes the pairs by value, so each Value can be moved into the section instead of copied.
config::Section record(std::vector<std::pair<std::string, Value>> entries) {
  config::Section section;
  for (auto& [key, value] : entries) section.set(key, std::move(value));
  return section;
}

// The two results of one rendering: a case can have correct XML and still print messages, so both
// are compared.
struct Rewrite {
  std::string xml;
  std::string console;
};

// Derives the mode text from the same record that is rendered, so a case cannot pair a record with
// the wrong mode. The windows flag selects the logger text and the line ending, and is off unless
// a test asks for it.
Rewrite rewrite(std::string_view document, const config::Section& zelvo_config, bool windows = false) {
  console::StringSource no_input("");
  std::ostringstream out;
  console::Console console{no_input, out, false};
  const config::ZelvoRecord record(zelvo_config);
  const std::string_view mode = record.dpdk_mode() ? "DPDK" : "Socket";
  const zelvo::Result<std::string> text = render_norqconfig(document, record, mode, windows, console);
  // This check does not stop the test: a failed rendering shows its message here and then goes on
  // with an empty xml, which the caller's comparison reports too.
  EXPECT_TRUE(text.ok()) << (text.ok() ? "" : text.error().message);
  return {text.ok() ? text.value() : "", out.str()};
}

// The expected declaration is the same for each template, with or without one of its own; the
// encoding attribute in kFullTemplate does not survive.
const std::string kDeclaration = "<?xml version=\"1.0\" ?>\n";
// The logger block expected where a template has no Logger, or an empty one, and the Linux text is
// written.
const std::string kLinuxLogger = "   <Logger>\n      <Debug>StdOutputLog,SysLog</Debug>\n   </Logger>\n";

struct EditCase {
  const char* name;
  std::string document;
  config::Section zelvo_config;
  std::string expected;
  // Left empty by cases that must print nothing, so an unexpected message fails them.
  std::string console = "";
};

class Edits : public testing::TestWithParam<EditCase> {};

// Comparing the whole text catches changes in indentation, element order and escaping, which a
// search for single elements would miss.
TEST_P(Edits, GiveTheWholeOutput) {
  const Rewrite result = rewrite(GetParam().document, GetParam().zelvo_config);
  EXPECT_EQ(result.xml, GetParam().expected);
  EXPECT_EQ(result.console, GetParam().console);
}

// Holds an old value in each container that gets edited. With a Socket record the mode is removed
// and added again, so it ends up after Threads, and Debug likewise after Level. Ptp goes as a
// whole, with its attribute and comment, since use_ptp is false. DPDK and CPU lose their children
// but stay, and keep the text that stood before the first child: that is why the expected closing
// tags sit at the template's 12 and 8 spaces while the rest is indented by 3.
const char* const kFullTemplate =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<NorqConfig>\n"
    "    <Core>\n"
    "        <KernelNetworkMode>DPDK</KernelNetworkMode>\n"
    "        <DPDK>\n"
    "            <ConductorCore>2</ConductorCore>\n"
    "            <MainCore>1</MainCore>\n"
    "        </DPDK>\n"
    "        <Threads>4</Threads>\n"
    "    </Core>\n"
    "    <CPU>\n"
    "        <ForbiddenCore>0</ForbiddenCore>\n"
    "    </CPU>\n"
    "    <Ptp enabled=\"yes\">\n"
    "        <!-- the clock -->\n"
    "        <DomainNumber>0</DomainNumber>\n"
    "    </Ptp>\n"
    "    <Logger>\n"
    "        <Debug>None</Debug>\n"
    "        <Level>3</Level>\n"
    "    </Logger>\n"
    "</NorqConfig>\n";

// Has no DPDK, Network, Ptp or Logger, so these containers must be created. A new container goes
// to the end of its parent: DPDK follows Threads and the new mode inside Core, and Network, Ptp
// and Logger follow Core. The two conductor cores give two elements in list order.
const char* const kCoreOnly =
    "<NorqConfig>\n"
    "  <Core>\n"
    "    <KernelNetworkMode>Socket</KernelNetworkMode>\n"
    "    <Threads>4</Threads>\n"
    "  </Core>\n"
    "</NorqConfig>\n";

// Absent and empty values differ: none writes no element, an empty text gives <InterfaceName/>, an
// empty core list still creates DPDK, and domain 0 is written like any number. A list where one
// value belongs is written in its text form, quotes escaped. With two Core elements a removal
// below ./Core is reported and skipped, so A, B and 9 remain, while additions go to the first
// Core. In comments blank lines vanish and a non-ASCII letter becomes a character reference; in
// element text the letter stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, Edits,
    testing::Values(
        EditCase{"SocketWithoutCoresOrPtp", kFullTemplate,
                 record({{"dpdk_mode", Value::from_bool(false)}, {"use_ptp", Value::from_bool(false)}}),
                 kDeclaration +
                     "<NorqConfig>\n"
                     "   <Core>\n"
                     "      <DPDK>\n"
                     "            </DPDK>\n"
                     "      <Threads>4</Threads>\n"
                     "      <KernelNetworkMode>Socket</KernelNetworkMode>\n"
                     "   </Core>\n"
                     "   <CPU>\n"
                     "        </CPU>\n"
                     "   <Logger>\n"
                     "      <Level>3</Level>\n"
                     "      <Debug>StdOutputLog,SysLog</Debug>\n"
                     "   </Logger>\n"
                     "</NorqConfig>"},
        EditCase{"DpdkRecordAppendsContainersInTableOrder", kCoreOnly,
                 record({{"dpdk_mode", Value::from_bool(true)},
                         {"conductor_cores", Value::int_list({2, 3})},
                         {"virtual_interface_polling_core", Value::int_list({1})},
                         {"network_buffer_queue_depth_rx", Value::from_int(512)},
                         {"max_tx_queues", Value::from_int(2)},
                         {"ptp_domain", Value::from_int(127)},
                         {"ptp_nic", Value::from_text("eth1")},
                         {"timestamp_mode", Value::from_text("hardware")},
                         {"use_ptp", Value::from_bool(true)}}),
                 kDeclaration +
                     "<NorqConfig>\n"
                     "   <Core>\n"
                     "      <Threads>4</Threads>\n"
                     "      <KernelNetworkMode>DPDK</KernelNetworkMode>\n"
                     "      <DPDK>\n"
                     "         <ConductorCore>2</ConductorCore>\n"
                     "         <ConductorCore>3</ConductorCore>\n"
                     "         <VirtualInterfacePollingCore>1</VirtualInterfacePollingCore>\n"
                     "      </DPDK>\n"
                     "      <NetworkBufferQueueDepthRX>512</NetworkBufferQueueDepthRX>\n"
                     "   </Core>\n"
                     "   <Network>\n"
                     "      <DPDK>\n"
                     "         <MaxTxQueues>2</MaxTxQueues>\n"
                     "      </DPDK>\n"
                     "   </Network>\n"
                     "   <Ptp>\n"
                     "      <LockPtpConfiguration>false</LockPtpConfiguration>\n"
                     "      <DomainNumber>127</DomainNumber>\n"
                     "      <InterfaceName>eth1</InterfaceName>\n"
                     "      <TimeStamping>hardware</TimeStamping>\n"
                     "   </Ptp>\n" +
                     kLinuxLogger + "</NorqConfig>"},
        EditCase{"PtpWithDomainZeroOnly", "<R/>",
                 record({{"dpdk_mode", Value::from_bool(false)},
                         {"ptp_domain", Value::from_int(0)},
                         {"ptp_nic", Value::none()},
                         {"use_ptp", Value::from_bool(true)}}),
                 kDeclaration +
                     "<R>\n"
                     "   <Core>\n"
                     "      <KernelNetworkMode>Socket</KernelNetworkMode>\n"
                     "   </Core>\n"
                     "   <Ptp>\n"
                     "      <LockPtpConfiguration>false</LockPtpConfiguration>\n"
                     "      <DomainNumber>0</DomainNumber>\n"
                     "   </Ptp>\n" +
                     kLinuxLogger + "</R>"},
        EditCase{"EmptyInterfaceNameIsAnEmptyElement", "<R><Logger/></R>",
                 record({{"dpdk_mode", Value::from_bool(false)},
                         {"ptp_nic", Value::from_text("")},
                         {"use_ptp", Value::from_int(1)}}),
                 kDeclaration +
                     "<R>\n" + kLinuxLogger +
                     "   <Core>\n"
                     "      <KernelNetworkMode>Socket</KernelNetworkMode>\n"
                     "   </Core>\n"
                     "   <Ptp>\n"
                     "      <LockPtpConfiguration>false</LockPtpConfiguration>\n"
                     "      <InterfaceName/>\n"
                     "   </Ptp>\n"
                     "</R>"},
        EditCase{"EmptyCoreListStillCreatesItsContainers", "<R><Logger/></R>",
                 record({{"dpdk_mode", Value::from_bool(false)}, {"conductor_cores", Value::list({})}}),
                 kDeclaration + "<R>\n" + kLinuxLogger +
                     "   <Core>\n"
                     "      <KernelNetworkMode>Socket</KernelNetworkMode>\n"
                     "      <DPDK/>\n"
                     "   </Core>\n"
                     "</R>"},
        EditCase{"EmptiedDpdkKeepsTheTabsBeforeItsFirstChild",
                 "<R>\n\t<Core>\n\t\t<DPDK>\n\t\t\t<ConductorCore>2</ConductorCore>\n\t\t\t<ConductorCore>3</"
                 "ConductorCore>\n\t\t</DPDK>\n\t</Core>\n\t<Logger/>\n</R>",
                 record({{"dpdk_mode", Value::from_bool(false)}}),
                 kDeclaration +
                     "<R>\n"
                     "   <Core>\n"
                     "      <DPDK>\n"
                     "\t\t\t</DPDK>\n"
                     "      <KernelNetworkMode>Socket</KernelNetworkMode>\n"
                     "   </Core>\n" +
                     kLinuxLogger + "</R>"},
        EditCase{"CommentsStayInTheirPlaces",
                 "<R>\n  <!-- first line\n\n     caf\xc3\xa9 -->\n  <Name>caf\xc3\xa9</Name>\n  <Core>\n"
                 "    <!-- mode -->\n    <KernelNetworkMode>x</KernelNetworkMode>\n  </Core>\n  <Logger/>\n</R>",
                 record({{"dpdk_mode", Value::from_bool(true)}}),
                 kDeclaration +
                     "<R>\n"
                     "   <!-- first line\n"
                     "     caf&#233; -->\n"
                     "   <Name>caf\xc3\xa9</Name>\n"
                     "   <Core>\n"
                     "      <!-- mode -->\n"
                     "      <KernelNetworkMode>DPDK</KernelNetworkMode>\n"
                     "   </Core>\n" +
                     kLinuxLogger + "</R>"},
        EditCase{"TwoCoreElements",
                 "<R><Core><KernelNetworkMode>A</KernelNetworkMode></Core>"
                 "<Core><KernelNetworkMode>B</KernelNetworkMode><NetworkBufferQueueDepthTX>9</"
                 "NetworkBufferQueueDepthTX></Core><Logger/></R>",
                 record({{"dpdk_mode", Value::from_bool(false)},
                         {"network_buffer_queue_depth_tx", Value::from_int(64)}}),
                 kDeclaration +
                     "<R>\n"
                     "   <Core>\n"
                     "      <KernelNetworkMode>A</KernelNetworkMode>\n"
                     "      <KernelNetworkMode>Socket</KernelNetworkMode>\n"
                     "      <NetworkBufferQueueDepthTX>64</NetworkBufferQueueDepthTX>\n"
                     "   </Core>\n"
                     "   <Core>\n"
                     "      <KernelNetworkMode>B</KernelNetworkMode>\n"
                     "      <NetworkBufferQueueDepthTX>9</NetworkBufferQueueDepthTX>\n"
                     "   </Core>\n" +
                     kLinuxLogger + "</R>",
                 "ERROR : Multiple tags for ./Core\n"
                 "ERROR : Multiple tags for ./Core\n"
                 "ERROR : Multiple tags for ./Core\n"},
        EditCase{"TupleIsAppliedLikeAListAndValuesTakeTheirTextForm", "<R/>",
                 record({{"dpdk_mode", Value::from_text("yes")},
                         {"forbidden_cores", Value::tuple({Value::from_int(0), Value::from_int(5)})},
                         {"main_core", Value::tuple({Value::from_int(7)})},
                         {"network_buffer_queue_depth_rx", Value::text_list({"a", "it's"})},
                         {"max_rx_queues", Value::from_float(1e16)},
                         {"max_tx_queues", Value::from_text("a & <b> \"c\"")},
                         {"network_buffer_queue_depth_tx", Value::none()}}),
                 kDeclaration +
                     "<R>\n"
                     "   <Core>\n"
                     "      <KernelNetworkMode>DPDK</KernelNetworkMode>\n"
                     "      <DPDK>\n"
                     "         <MainCore>7</MainCore>\n"
                     "      </DPDK>\n"
                     "      <NetworkBufferQueueDepthRX>['a', &quot;it's&quot;]</NetworkBufferQueueDepthRX>\n"
                     "   </Core>\n"
                     "   <CPU>\n"
                     "      <ForbiddenCore>0</ForbiddenCore>\n"
                     "      <ForbiddenCore>5</ForbiddenCore>\n"
                     "   </CPU>\n"
                     "   <Network>\n"
                     "      <DPDK>\n"
                     "         <MaxRxQueues>1e+16</MaxRxQueues>\n"
                     "         <MaxTxQueues>a &amp; &lt;b&gt; &quot;c&quot;</MaxTxQueues>\n"
                     "      </DPDK>\n"
                     "   </Network>\n" +
                     kLinuxLogger + "</R>"}),
    [](const testing::TestParamInfo<EditCase>& param_info) { return param_info.param.name; });

// The last argument turns the Windows form on. The template has plain line feeds, yet each output
// line ends in a carriage return and line feed, the declaration included. Logger keeps its place
// because it already exists, while the missing Core is added after it.
TEST(Edits, WindowsLoggerTextAndLineEnding) {
  const Rewrite result = rewrite("<R>\n  <Logger>\n    <Debug>x</Debug>\n  </Logger>\n</R>",
                                 record({{"dpdk_mode", Value::from_bool(false)}}), true);
  EXPECT_EQ(result.xml,
            "<?xml version=\"1.0\" ?>\r\n<R>\r\n   <Logger>\r\n      <Debug>StdOutputLog,DebugApiLog</Debug>\r\n"
            "   </Logger>\r\n   <Core>\r\n      <KernelNetworkMode>Socket</KernelNetworkMode>\r\n   </Core>\r\n</R>");
}

// The text after an element belongs to that element, so "after a" disappears with it, while the
// comment and its own tail remain. The comment's content is also "A", which shows that the match
// looks at element tags only.
TEST(Edits, RemovalTakesTheFollowingTextAndLeavesComments) {
  console::StringSource no_input("");
  std::ostringstream out;
  console::Console console{no_input, out, false};
  Node root = Node::element("R");
  Node a = Node::element("A");
  a.tail = "after a";
  Node comment = Node::comment("A");
  comment.tail = "after comment";
  // The nodes are copied into the list, so the tails have to be set before this line. Element a
  // appears at both ends to show that all matches go, not just the first.
  root.children = {a, comment, Node::element("B"), a};
  remove_values(root, "./A", console);
  // Has to stop the test on failure, since the lines below index into the list.
  ASSERT_EQ(root.children.size(), 2U);
  EXPECT_FALSE(root.children[0].is_element());
  EXPECT_EQ(root.children[0].tail, "after comment");
  EXPECT_EQ(root.children[1].tag, "B");
  // A path whose parent does not exist is no error: nothing changes and nothing is printed.
  remove_values(root, "./Missing/A", console);
  EXPECT_EQ(root.children.size(), 2U);
  EXPECT_EQ(out.str(), "");
}

// At each step of the path the first element with that tag is taken, and a missing one is created.
// With two Core elements the new DPDK therefore lands in the first, the number 4 is stored as the
// text "4", and the second Core stays empty.
TEST(Edits, AdditionFollowsTheFirstMatchAtEachStep) {
  Node root = Node::element("R");
  root.children = {Node::element("Core"), Node::element("Core")};
  add_values(root, "./Core/DPDK/ConductorCore", {Value::from_int(4)});
  ASSERT_EQ(root.children[0].children.size(), 1U);
  EXPECT_EQ(root.children[0].children[0].tag, "DPDK");
  EXPECT_EQ(root.children[0].children[0].children[0].text, "4");
  EXPECT_TRUE(root.children[1].children.empty());
}

// The check returns the message for a refused value, naming its key and the character as U+ with
// at least four hex digits, or nothing if all values can be written.
TEST(Edits, ValuesXmlCannotHoldAreRefusedByKeyAndCharacter) {
  struct Case {
    std::vector<std::pair<std::string, Value>> entries;
    // Empty when the record must be accepted.
    std::optional<std::string> refusal;
  };
  // PTP values are looked at only when use_ptp is true, so the cases for PTP keys need this entry
  // to reach the check.
  const Value ptp = Value::from_bool(true);
  // The byte sequences are UTF-8: EF BF BE decodes to U+FFFE and EF BF BF to U+FFFF, both outside
  // what XML allows, while EF BF BD just before them is U+FFFD and passes. In core lists each item
  // is checked by itself: "1" passes and the second item is refused for U+0008; for main_core DEL
  // passes and U+000B is the one reported.
  const std::vector<Case> cases = {
      {{{"use_ptp", ptp}, {"ptp_nic", Value::from_text("eth\x01")}},
       "The value of 'ptp_nic' cannot be written to XML: character U+0001"},
      {{{"use_ptp", ptp}, {"timestamp_mode", Value::from_text("a\x1f")}},
       "The value of 'timestamp_mode' cannot be written to XML: character U+001F"},
      {{{"use_ptp", ptp}, {"ptp_domain", Value::from_text("\xef\xbf\xbe")}},
       "The value of 'ptp_domain' cannot be written to XML: character U+FFFE"},
      {{{"max_rx_queues", Value::from_text("\xef\xbf\xbf")}},
       "The value of 'max_rx_queues' cannot be written to XML: character U+FFFF"},
      // A lone surrogate, as a \ud800 escape leaves it in a text.
      {{{"network_buffer_queue_depth_tx", Value::from_text("x\xed\xa0\x80")}},
       "The value of 'network_buffer_queue_depth_tx' cannot be written to XML: character U+D800"},
      {{{"conductor_cores", Value::text_list({"1", "2\x08"})}},
       "The value of 'conductor_cores' cannot be written to XML: character U+0008"},
      {{{"forbidden_cores", Value::int_list({1})}, {"main_core", Value::text_list({"\x7f", "\x0b"})}},
       "The value of 'main_core' cannot be written to XML: character U+000B"},
      // Not written without PTP.
      {{{"use_ptp", Value::from_bool(false)}, {"ptp_nic", Value::from_text("eth\x01")}}, std::nullopt},
      // Inside a list the text takes its quoted form, escapes and all.
      {{{"max_tx_queues", Value::text_list({"\x01"})}}, std::nullopt},
      // Tab, line feed, carriage return, DEL, U+E000, U+FFFD and U+10FFFF are characters XML holds.
      {{{"use_ptp", ptp}, {"ptp_nic", Value::from_text("a\tb\nc\rd\x7f\xee\x80\x80\xef\xbf\xbd\xf4\x8f\xbf\xbf")}},
       std::nullopt},
  };
  // The last entry is the one under test in each case, so its key labels a failure.
  for (const Case& c : cases) EXPECT_EQ(check_xml_values(config::ZelvoRecord(record(c.entries))), c.refusal) << c.entries.back().first;
}

}  // namespace
}  // namespace zelvo::apply
