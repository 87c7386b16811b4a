#include "config/zelvo_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/ini/ini_reader.h"

namespace zelvo::config {
namespace {

// A record read from a file's text, as the file run reads it.
ConfigDict read(const std::string& text) {
  IniReadResult read = parse_config_text(text, "test.cfg");
  EXPECT_TRUE(read.config.has_value()) << read.error;
  return read.config.value_or(ConfigDict{});
}

std::string refusal(const std::string& text) {
  const ConfigDict dict = read(text);
  const zelvo::Result<ZelvoRecord> record = checked_zelvo_record(dict);
  return record ? "" : record.error().message;
}

TEST(ZelvoRecord, RefusesWhatNoApplicationCanUse) {
  struct Case {
    std::string text;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"[other]\ndpdk_mode = False\n", "Section 'zelvo_config' cannot be found in config"},
      {"[zelvo_config]\nuse_ptp = False\n", "ZELVO mode cannot be found in config"},
      {"[zelvo_config]\ndpdk_mode = None\n", "ZELVO mode cannot be found in config"},
      {"[zelvo_config]\ndpdk_mode = False\nconductor_cores = [1]\nvirtual_interface_polling_core = 5\n",
       "The value of 'virtual_interface_polling_core' must be a list of cores, not 5"},
      // A range as the wizard's question takes it is a raw text here, not a list.
      {"[zelvo_config]\ndpdk_mode = False\nforbidden_cores = 1-2\n",
       "The value of 'forbidden_cores' must be a list of cores, not 1-2"},
      // Numbers with a comma between them read as a tuple, which is a list of cores.
      {"[zelvo_config]\ndpdk_mode = False\nforbidden_cores = 1,2\n", ""},
      // The first core key of the table is named, whatever the file's order.
      {"[zelvo_config]\ndpdk_mode = False\nmain_core = x\nconductor_cores = y\n",
       "The value of 'conductor_cores' must be a list of cores, not y"},
      {"[zelvo_config]\ndpdk_mode = False\nconductor_cores = [1]\nmain_core = (4,)\nforbidden_cores = None\n", ""},
      // Only the core keys must be lists: nics may be one text.
      {"[zelvo_config]\ndpdk_mode = True\nnics = 0000:3b:00.0,0000:3b:00.1\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.text), c.refusal) << c.text;
}

TEST(ZelvoRecord, KeepsValuesAsTheFileGaveThem) {
  const ConfigDict dict = read(
      "[zelvo_config]\ndpdk_mode = 1\nnics = 0000:3b:00.0,0000:3b:00.1\nmain_core = (4,)\nuse_ptp = ''\n"
      "ptp_nic = None\nmax_rx_queues = [8]\nunknown_key = 3\n");
  const ZelvoRecord record(*dict.find(kZelvoSection));
  EXPECT_TRUE(record.dpdk_mode());
  EXPECT_FALSE(record.use_ptp());  // an empty text is false
  ASSERT_NE(record.nics(), nullptr);
  EXPECT_EQ(*record.nics(), Value::from_text("0000:3b:00.0,0000:3b:00.1"));
  ASSERT_NE(record.cores(Key::kMainCore), nullptr);
  EXPECT_EQ(*record.cores(Key::kMainCore), std::vector<Value>{Value::from_int(4)});
  EXPECT_EQ(record.value(Key::kPtpNic), nullptr);  // None counts as absent
  EXPECT_EQ(record.value(Key::kConductorCores), nullptr);
  EXPECT_EQ(record.cores(Key::kMaxRxQueues), nullptr);  // a list, but no core key
  ASSERT_NE(record.value(Key::kMaxRxQueues), nullptr);
  EXPECT_EQ(text_form(*record.value(Key::kMaxRxQueues)), "[8]");
}

TEST(ZelvoRecord, IsolatedCoresConcatenateConductorPollingAndMainWithRepeats) {
  const ConfigDict dict = read(
      "[zelvo_config]\ndpdk_mode = True\nmain_core = [3]\nforbidden_cores = [9]\nconductor_cores = [2, 3]\n"
      "virtual_interface_polling_core = None\n");
  EXPECT_EQ(ZelvoRecord(*dict.find(kZelvoSection)).isolated_cores(),
            (std::vector<Value>{Value::from_int(2), Value::from_int(3), Value::from_int(3)}));
}

TEST(ZelvoKeys, EachRowHasItsKindsPathAndPlace) {
  // The properties that the edits and the wizard rely on, checked row by row.
  for (const ZelvoKey& row : kZelvoKeys) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_EQ(&zelvo_key(row.key), &row);
    if (row.core_0_allowed || row.isolated) {
      EXPECT_TRUE(is_core_key(row));
    }
    if (row.kind == KeyKind::kMode || is_core_key(row) || row.kind == KeyKind::kValue) {
      EXPECT_TRUE(row.xml_path.starts_with("./"));
    }
  }
  EXPECT_TRUE(zelvo_key(Key::kForbiddenCores).core_0_allowed);
  EXPECT_FALSE(zelvo_key(Key::kForbiddenCores).isolated);
  EXPECT_EQ(keys_in_saved_order().front(), Key::kDpdkMode);
  EXPECT_EQ(keys_in_saved_order().back(), Key::kMaxTxQueues);
}

}  // namespace
}  // namespace zelvo::config
