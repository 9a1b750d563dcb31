/*
 * Tests the text helpers: UTF-8 and UTF-16 conversion both ways, including through UTF-16LE byte
 * strings, rejection of ill-formed UTF-8, cutting text to fit a UTF-16 buffer, and ASCII-only case
 * and blank handling.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, Utf8AndUtf16RoundTripAndRejectIllFormedInput) {
  const std::string samples[] = {"", "plain", "죄송합니다.", "돋움 \xF0\x9F\x8E\xAE game"};
  for (const auto& s : samples) {
    const auto wide = host::Utf8ToUtf16(s);
    ASSERT_TRUE(wide.has_value()) << s;
    EXPECT_EQ(host::Utf16ToUtf8(*wide), s);
    // Adds a trip through the little-endian byte form and back, so the byte layout must keep every
    // unit.
    EXPECT_EQ(host::Utf16ToUtf8(host::Utf16LeBytesToString(host::StringToUtf16LeBytes(*wide))), s);
  }
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "a\xFF" "b", "\xF4\x90\x80\x80"}) {
    EXPECT_FALSE(host::IsValidUtf8(bad)) << bad;
    // The bytes that IsValidUtf8 rejects also make the strict conversion return no value rather
    // than a partial string.
    EXPECT_FALSE(host::Utf8ToUtf16(bad).has_value());
  }
  // A lone surrogate unit has no UTF-8 form, so the strict conversion fails.
  EXPECT_FALSE(host::Utf16ToUtf8(std::u16string(1, u'\xD800')).has_value());
  EXPECT_EQ(host::Utf8ToUtf16Lossy("a\xFF" "b"), u"a\uFFFDb");
}

TEST(Text, BufferCapacityCutsAtCharacterBoundaries) {
  struct Case {
    std::string text;
    std::size_t capacity;
    std::string expected;
  } cases[] = {
      {"abcdef", 4, "abc"},                       // room kept for the NUL
      {"abc", 4, "abc"},
      {"abc", 0, ""},
      {"abc", 1, ""},
      {"가나다", 3, "가나"},                      // three bytes each, one unit each
      {"a\xF0\x9F\x8E\xAE" "b", 3, "a"},          // a surrogate pair is never split
      {"a\xF0\x9F\x8E\xAE" "b", 4, "a\xF0\x9F\x8E\xAE"},
  };
  for (const auto& c : cases) {
    // Capacity counts UTF-16 units including the terminator. For example, "a" plus the four-byte
    // sequence is 1 + 2 units, so capacity 4 fits it and capacity 3 keeps only "a".
    EXPECT_EQ(host::FitToBuffer(c.text, c.capacity), c.expected) << c.text << " / " << c.capacity;
  }
  EXPECT_EQ(host::Utf16Length("a\xF0\x9F\x8E\xAE"), 3u);
}

TEST(Text, CaseAndBlanks) {
  EXPECT_TRUE(host::EqualsIgnoreCase("HKLM", "hklm"));
  EXPECT_FALSE(host::EqualsIgnoreCase("HKLM", "HKL"));
  EXPECT_TRUE(host::StartsWithIgnoreCase("reg://HKCU/x", "REG://"));
  EXPECT_EQ(host::TrimWhitespace(" \t value \r\n"), "value");
  // Only ASCII letters change; the Hangul bytes pass through untouched.
  EXPECT_EQ(host::AsciiLower("MiXeD 돋움"), "mixed 돋움");
}

}  // namespace
