/*
 * Checks the lines that tell the user what QXDPDK would be handed. The Linux cases build a real
 * save-config request from NIC records, a NUMA node count and core values, then compare the
 * printed lines; the Windows case splits the text of a settings file into lines.
 */
#include "preview/handover_summary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kernelbypass/handover_plan.h"

namespace zelvo::preview {
namespace {

using ::testing::ElementsAre;

kernelbypass::NicRecord nic(std::string slot, std::string vendor) { return {std::move(slot), std::move(vendor)}; }

TEST(LinuxHandoverLines, NicsByKindCoresAndNumaNodes) {
  // Both spellings, "Mellanox Technologies" and "MELLANOX", land on the Mellanox line, and each
  // line keeps the order of selection. The cores are not sorted either: 6, 2, 5, 1 is printed as
  // given.
  const std::vector<kernelbypass::NicRecord> selected{nic("0000:3b:00.0", "Intel Corporation"),
                                                      nic("0000:5e:00.0", "Mellanox Technologies"),
                                                      nic("0000:af:00.0", "MELLANOX"), nic("0000:3b:00.1", "Intel")};
  EXPECT_THAT(linux_handover_lines(kernelbypass::build_save_config_request(selected, 2, config::Value::int_list({6, 2, 5, 1}).items)),
              ElementsAre("QXDPDK would receive:", "  Mellanox NICs: 0000:5e:00.0, 0000:af:00.0",
                          "  Other NICs: 0000:3b:00.0, 0000:3b:00.1", "  Isolated cores: [6, 2, 5, 1]",
                          "  NUMA nodes: 2"));
}

TEST(LinuxHandoverLines, NothingSelected) {
  EXPECT_THAT(linux_handover_lines(kernelbypass::build_save_config_request({}, 1, {})),
              ElementsAre("QXDPDK would receive:", "  Mellanox NICs: none", "  Other NICs: none",
                          "  Isolated cores: []", "  NUMA nodes: 1"));
}

TEST(WindowsHandoverLines, TheFileNameThenItsLines) {
  // The blank line stays as an empty entry, but the line ending after the last line adds no
  // further one.
  EXPECT_THAT(windows_handover_lines("C:\\Zelvo\\norq\\qxconfig.conf", "# a\r\n\r\nreserved_nics = A,B\r\n", "\r\n"),
              ElementsAre("QXDPDK settings file C:\\Zelvo\\norq\\qxconfig.conf would hold:", "# a", "",
                          "reserved_nics = A,B"));
}

}  // namespace
}  // namespace zelvo::preview
