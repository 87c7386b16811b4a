/*
 * Checks how WMI property values become text or integers, first on VARIANTs built by hand and then
 * on the processors the running system reports. The conversions answer with an optional, so a
 * property that is absent or does not fit is told apart from zero and from empty text. The last
 * test compares the records that startup loads with a query of its own.
 */
#include "host/windows/wmi.h"

#include <gtest/gtest.h>

#include <sstream>

#include "console/console.h"
#include "host/startup.h"
#include "host/windows_test_support.h"

namespace zelvo::host {
namespace {

// A VARIANT owned for the length of a test.
struct OwnedVariant {
  // VariantInit marks the value as empty, so the VariantClear in the destructor is valid even if a
  // test assigns nothing.
  OwnedVariant() { VariantInit(&value); }
  // A copy would hold the same BSTR pointer, and both destructors would free it.
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;
  ~OwnedVariant() { VariantClear(&value); }
  VARIANT value;
};

TEST(WmiVariant, EmptyPropertiesHaveNoValue) {
  for (const VARTYPE empty : {VARTYPE{VT_NULL}, VARTYPE{VT_EMPTY}}) {
    OwnedVariant v;
    v.value.vt = empty;
    EXPECT_FALSE(variant_text(v.value));
    EXPECT_FALSE(variant_integer(v.value));
  }
}

TEST(WmiVariant, TextStaysTextAndNumbersStayNumbers) {
  OwnedVariant text;
  text.value.vt = VT_BSTR;
  // The variant owns this string from here on; VariantClear frees it.
  text.value.bstrVal = SysAllocString(L"CPU S\u00e9 0");
  EXPECT_EQ(variant_text(text.value), "CPU S\xC3\xA9 0");
  EXPECT_FALSE(variant_integer(text.value));

  OwnedVariant i4;
  i4.value.vt = VT_I4;
  i4.value.lVal = 8;
  EXPECT_EQ(variant_integer(i4.value), 8);
  EXPECT_FALSE(variant_text(i4.value));

  OwnedVariant u4;
  u4.value.vt = VT_UI4;
  // Above 2147483647, the signed 32-bit maximum: read as a signed value, these bits would give
  // -294967296.
  u4.value.ulVal = 4000000000UL;
  EXPECT_EQ(variant_integer(u4.value), 4000000000LL);
}

TEST(WmiVariant, SixtyFourBitValuesComeAsDecimalText) {
  // The whole text must be a number that fits: the largest long long passes, while trailing
  // letters, empty text and twenty nines give no value.
  const std::pair<const wchar_t*, std::optional<long long>> cases[] = {
      {L"16", 16}, {L"9223372036854775807", 9223372036854775807LL}, {L"", std::nullopt},
      {L"12a", std::nullopt}, {L"99999999999999999999", std::nullopt},
  };
  for (const auto& [text, number] : cases) {
    OwnedVariant v;
    v.value.vt = VT_BSTR;
    v.value.bstrVal = SysAllocString(text);
    EXPECT_EQ(variant_integer(v.value), number);
  }
  OwnedVariant too_large;
  too_large.value.vt = VT_UI8;
  // Too large for long long, where a plain cast would turn it into -1.
  too_large.value.ullVal = 18446744073709551615ULL;
  EXPECT_FALSE(variant_integer(too_large.value));
}

TEST(WmiProcessors, EveryInstanceCarriesItsCounts) {
  const auto processors = query_win32_processors();
  ASSERT_TRUE(processors) << processors.error().message;
  ASSERT_FALSE(processors.value().empty());
  for (const auto& processor : processors.value()) {
    // The counts are optionals, so their presence is asserted before they are dereferenced below.
    ASSERT_TRUE(processor.number_of_cores);
    ASSERT_TRUE(processor.number_of_logical_processors);
    EXPECT_GT(*processor.number_of_cores, 0);
    EXPECT_GE(*processor.number_of_logical_processors, *processor.number_of_cores);
    if (testing::running_under_wine()) {
      // wine's Win32_Processor has no SocketDesignation: no value, not an empty text.
      EXPECT_FALSE(processor.socket_designation);
    } else {
      EXPECT_TRUE(processor.socket_designation);
    }
  }
}

TEST(LoadHostFacts, SaysSoAndKeepsTheRecords) {
  console::StringSource input("");
  std::ostringstream out;
  console::Console console{input, out, false};
  std::vector<ProcessorRecord> loaded;
  load_host_facts(console, loaded);
  EXPECT_EQ(out.str(), "Loading WMI\n");
  // Only the number of records is compared, between two separate queries.
  const auto processors = query_win32_processors();
  ASSERT_TRUE(processors);
  EXPECT_EQ(loaded.size(), processors.value().size());
}

}  // namespace
}  // namespace zelvo::host
