/*
 * Writes install locations to the real Windows registry and checks how the norq path is derived
 * from them. The lookup reads the default value of the WOW6432Node key first and the native key
 * second, then appends "norq"; if neither has a value it prints an error and ends the run by
 * throwing FatalExit. The fixture gives each test its own vendor name and removes the keys
 * afterwards, while the last test uses the product's real vendor key.
 */
#include "host/service_dir.h"

#include <gtest/gtest.h>

#include <sstream>

#include "console/exit_status.h"
#include "host/windows/registry.h"
#include "host/windows/service_dir.h"
#include "host/windows/wide_text.h"
#include "host/windows_test_support.h"

namespace zelvo::host {
namespace {

// Each test works under a vendor key of its own, so tests running side by
// side in one wine prefix never see each other's keys.
class InstallRegistry : public ::testing::Test {
 protected:
  // The process id is added to the test's name so that two runs of the same test at once do not
  // share a key.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    vendor_ = std::string("ZelvoTest_") + info->name() + "_" + std::to_string(GetCurrentProcessId());
  }
  // Both places are cleared whichever the test wrote to. The results are ignored, because deleting
  // a key that was not created fails harmlessly.
  void TearDown() override {
    for (const auto& root : {std::string("SOFTWARE\\"), std::string("SOFTWARE\\WOW6432Node\\")}) {
      RegDeleteTreeW(HKEY_LOCAL_MACHINE, to_wide(root + vendor_).c_str());
    }
  }
  std::string key(bool wow64) const {
    return std::string("SOFTWARE\\") + (wow64 ? "WOW6432Node\\" : "") + vendor_ + "\\ZelvoSuite";
  }
  // Writes a value of the key, the default one unless `name` is given.
  void set_value(const std::string& key_path, const std::wstring& value, const wchar_t* name = nullptr) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, to_wide(key_path).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminating null, as REG_SZ data should: "D:\Zelvo"
    // has 8 characters, so (8 + 1) * 2 = 18 bytes.
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    // A null name makes this call write the key's default value.
    ASSERT_EQ(RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes),
              ERROR_SUCCESS);
    RegCloseKey(handle);
  }
  std::filesystem::path norq_path() { return norq_path_for_vendor(console_, vendor_); }

  std::string vendor_;
  // The console is built from the input and the output stream, and members are initialised in the
  // order of their declaration, so these two must stay above it.
  console::StringSource input_{""};
  std::ostringstream out_;
  console::Console console_{input_, out_, false};
};

TEST_F(InstallRegistry, NativeKeyGivesTheLocation) {
  set_value(key(false), L"C:\\Program Files\\Nostrel\\Zelvo");
  EXPECT_EQ(norq_path(), std::filesystem::path(L"C:\\Program Files\\Nostrel\\Zelvo\\norq"));
  EXPECT_EQ(out_.str(), "");
}

TEST_F(InstallRegistry, Wow64KeyGivesTheLocation) {
  set_value(key(true), L"D:\\Zelvo");
  EXPECT_EQ(norq_path(), std::filesystem::path(L"D:\\Zelvo\\norq"));
}

TEST_F(InstallRegistry, Wow64KeyIsReadFirst) {
  set_value(key(true), L"D:\\Zelvo32");
  set_value(key(false), L"C:\\Zelvo64");
  EXPECT_EQ(norq_path(), std::filesystem::path(L"D:\\Zelvo32\\norq"));
}

TEST_F(InstallRegistry, OneSeparatorBeforeNorq) {
  set_value(key(false), L"C:\\Zelvo\\");
  // The text is compared and not the path, because path equality treats a doubled separator like a
  // single one and would miss the mistake.
  EXPECT_EQ(norq_path().wstring(), L"C:\\Zelvo\\norq");
}

// The key that is read first exists here but holds only a named value. That counts as no location,
// so the lookup must go on to the native key.
TEST_F(InstallRegistry, OnlyTheDefaultValueCounts) {
  set_value(key(true), L"D:\\Named", L"InstallLocation");
  set_value(key(false), L"C:\\Default");
  EXPECT_EQ(get_registry_value(key(true)), std::nullopt);
  EXPECT_EQ(norq_path(), std::filesystem::path(L"C:\\Default\\norq"));
}

TEST_F(InstallRegistry, NeitherKeyEndsTheRunNamingTheNativeKey) {
  set_value(key(true), L"D:\\Named", L"InstallLocation");  // the key exists, its default value does not
  // The exception is caught by hand rather than with EXPECT_THROW because its status is checked
  // too. FAIL covers the case where the call returns.
  try {
    norq_path();
    FAIL() << "the run went on";
  } catch (const FatalExit& fatal) {
    EXPECT_EQ(fatal.status, 1);
  }
  EXPECT_EQ(out_.str(), "ERROR : Could not find the registry key " + key(false) + "\n");
}

TEST_F(InstallRegistry, TextBeyondAsciiComesBackAsUtf8) {
  // The character U+00E9 is one UTF-16 unit in the registry and the two bytes C3 A9 in the UTF-8
  // text that comes back.
  set_value(key(false), L"C:\\Zelvo \u00e9t\u00e9");
  EXPECT_EQ(get_registry_value(key(false)), "C:\\Zelvo \xC3\xA9t\xC3\xA9");
}

TEST(ServiceDirWindows, ReadsTheProductsVendorKey) {
  // On a machine with the product installed the lookup would find a location and not throw, so the
  // expectations below would not hold.
  if (testing::product_install_key_present()) GTEST_SKIP() << "the product is installed on this machine";
  EXPECT_EQ(kVendorKey, "Nostrel");
  console::StringSource input("");
  std::ostringstream out;
  console::Console console{input, out, false};
  EXPECT_THROW(get_norq_path(console), FatalExit);
  EXPECT_EQ(out.str(), "ERROR : Could not find the registry key SOFTWARE\\Nostrel\\ZelvoSuite\n");
  EXPECT_TRUE(is_qxdpdk_installed());
}

}  // namespace
}  // namespace zelvo::host
