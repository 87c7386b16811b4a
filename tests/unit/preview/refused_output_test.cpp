/*
 * Checks which --output paths are refused, using ordinary paths without links. The fixture lays
 * out a service folder with a subfolder, a record beside it and an unrelated folder. The tests
 * then expect a message for the record and for paths inside the service folder, and no value for
 * paths elsewhere.
 */
#include "preview/refused_output.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/temp_folder_test.h"

namespace zelvo::preview {
namespace {

namespace fs = std::filesystem;

class RefusedOutput : public host::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::create_directories(norq() / "sub");
    fs::create_directory(folder() / "elsewhere");
    // norqconfig_dpdk.xml is left out on purpose of this list, so that the test below also covers
    // a name in the folder that does not exist yet.
    for (const fs::path& file : {norq() / "norqconfig.xml", norq() / "norqconfig_socket.xml",
                                 norq() / "config_nic_sync.py", norq() / "sub" / "x", record()}) {
      std::ofstream(file) << "text";
    }
  }

  fs::path norq() const { return folder() / "norq"; }
  fs::path record() const { return folder() / "record.cfg"; }

  std::optional<std::string> refused(const fs::path& output) const { return refused_output(output, record(), norq()); }
  std::string in_folder(const fs::path& output) const {
    return "--output may not name a file of the service folder '" + norq().string() + "': '" + output.string() + "'";
  }
};

TEST_F(RefusedOutput, TheRecordAndEveryFileOfTheServiceFolderExistingOrNot) {
  // The detour through ".." names the same record, so comparing the spelling of the two paths
  // would miss it. The message still shows the detour.
  const fs::path other_name = folder() / "elsewhere" / ".." / "record.cfg";
  EXPECT_EQ(refused(record()), "--output may not name the configuration file: '" + record().string() + "'");
  EXPECT_EQ(refused(other_name), "--output may not name the configuration file: '" + other_name.string() + "'");
  // Mixes existing and new files, directly in the folder, in its subfolder and reached through
  // "..".
  for (const fs::path& output :
       {norq() / "norqconfig.xml", norq() / "norqconfig_socket.xml", norq() / "config_nic_sync.py",
        norq() / "norqconfig_dpdk.xml", norq() / "sub" / "x", norq() / "sub" / "new.xml",
        folder() / "elsewhere" / ".." / "norq" / "new.xml"}) {
    EXPECT_EQ(refused(output), in_folder(output)) << output;
  }
}

TEST_F(RefusedOutput, AFileBesideThemIsFine) {
  EXPECT_EQ(refused(folder() / "elsewhere" / "new.xml"), std::nullopt);
  EXPECT_EQ(refused(folder() / "new.xml"), std::nullopt);
  // The name begins with the same letters as the service folder but lies beside it, so a plain
  // comparison of text prefixes would refuse it wrongly.
  EXPECT_EQ(refused(folder() / "norq-copy.xml"), std::nullopt);
  // A folder that does not exist leaves the write to fail on its own.
  EXPECT_EQ(refused(folder() / "absent" / "new.xml"), std::nullopt);
}

}  // namespace
}  // namespace zelvo::preview
