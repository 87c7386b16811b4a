/*
 * Checks that refused_output looks at the file a path leads to and not only at its spelling. One
 * test builds symbolic, hard, dangling and folder links in a neighbouring folder, then expects a
 * refusal for those that lead to the record or into the service folder.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "preview/refused_output.h"
#include "host/temp_folder_test.h"

namespace zelvo::preview {
namespace {

namespace fs = std::filesystem;

// Links reach the files they name: each of these would write into the
// service folder or over the record.
class RefusedOutputThroughLinks : public host::TempFolderTest {};

TEST_F(RefusedOutputThroughLinks, SymbolicHardDanglingAndFolderLinks) {
  const fs::path root = folder();
  const fs::path norq = root / "norq";
  const fs::path record = root / "record.cfg";
  fs::create_directories(norq);
  fs::create_directory(root / "elsewhere");
  std::ofstream(norq / "norqconfig.xml") << "today";
  std::ofstream(norq / "norqconfig_dpdk.xml") << "template";
  std::ofstream(record) << "record";
  const fs::path at = root / "elsewhere";
  fs::create_symlink(norq / "norqconfig.xml", at / "link.xml");
  // A relative target is resolved from the folder of the link, so this chain runs through link.xml
  // to norqconfig.xml.
  fs::create_symlink("link.xml", at / "link-to-link.xml");
  // Writing through this link would create absent.xml inside the service folder, so a missing
  // target is no excuse.
  fs::create_symlink(norq / "absent.xml", at / "dangling.xml");
  fs::create_directory_symlink(norq, at / "folder-link");
  // A hard link has no target path to follow; only the identity of the file shows that it is the
  // template.
  fs::create_hard_link(norq / "norqconfig_dpdk.xml", at / "hard.xml");
  fs::create_symlink(record, at / "record-link.cfg");
  fs::create_hard_link(record, at / "record-hard.cfg");
  fs::create_symlink(root / "absent", at / "dangling-elsewhere.xml");

  // The message quotes the path as the user gave it, not the file it leads to.
  auto in_folder = [&](const fs::path& output) {
    return "--output may not name a file of the service folder '" + norq.string() + "': '" + output.string() + "'";
  };
  for (const fs::path& output :
       {at / "link.xml", at / "link-to-link.xml", at / "dangling.xml", at / "folder-link" / "new.xml", at / "hard.xml"}) {
    EXPECT_EQ(refused_output(output, record, norq), in_folder(output)) << output;
  }
  for (const fs::path& output : {at / "record-link.cfg", at / "record-hard.cfg"}) {
    EXPECT_EQ(refused_output(output, record, norq),
              "--output may not name the configuration file: '" + output.string() + "'");
  }
  // Dangling alone is no reason to refuse: this link points outside the service folder and not at
  // the record.
  EXPECT_EQ(refused_output(at / "dangling-elsewhere.xml", record, norq), std::nullopt);
}

}  // namespace
}  // namespace zelvo::preview
