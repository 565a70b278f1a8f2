/*
 * Checks the two string conversions, Utf8ToUtf16 and Utf16ToUtf8, against tables of exact expected
 * output and then against each other. The tables cover well-formed text, embedded NULs and
 * ill-formed input, which comes out as replacement characters instead of failing the call. The
 * later tests drive long strings and the whole range of scalar values through both directions, so
 * a wrong length or a lost unit shows up as a mismatch on the way back.
 */
#include "spellchecker/utf_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::WideString;

// Each number becomes one code unit as it stands. No surrogate pairs are formed, so a test can
// spell out a lone 0xD800.
WideString Units(std::initializer_list<unsigned> units) {
  WideString text;
  for (unsigned u : units) text.push_back(static_cast<platform::WideChar>(u));
  return text;
}

// Builds text from raw byte values, so ill-formed sequences can be written that a string literal
// would make hard to read.
std::string Bytes(std::initializer_list<unsigned> bytes) {
  std::string text;
  for (unsigned b : bytes) text.push_back(static_cast<char>(b));
  return text;
}

// Both directions use this row type: one reads utf8 as input and utf16 as expected output, the
// other the reverse. The name only labels a failure.
struct Case {
  const char* name;
  std::string utf8;
  WideString utf16;
};

TEST(Utf8ToUtf16, ConvertsAsTheWindowsFunctionDoes) {
  // The number of U+FFFD units is part of the contract. A sequence cut short at the end, E2 82,
  // gives one, while the encoded surrogate ED A0 80 gives two and F4 90 80 80 gives three. A NUL
  // ends the conversion even when the string's own size goes past it.
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"ascii", "report.txt", Units({'r', 'e', 'p', 'o', 'r', 't', '.', 't', 'x', 't'})},
      {"two-byte", Bytes({0xC3, 0xA9}), Units({0xE9})},
      {"non-BMP", Bytes({0xF0, 0x9F, 0x98, 0x80}), Units({0xD83D, 0xDE00})},
      {"NUL inside", std::string("ab\0cd", 5), Units({'a', 'b'})},
      {"NUL first", std::string("\0ab", 3), {}},
      {"lone FF", Bytes({'a', 0xFF, 'b'}), Units({'a', 0xFFFD, 'b'})},
      {"truncated sequence", Bytes({'a', 0xE2, 0x82}), Units({'a', 0xFFFD})},
      {"encoded surrogate", Bytes({0xED, 0xA0, 0x80}), Units({0xFFFD, 0xFFFD})},
      {"overlong", Bytes({0xC0, 0xAF}), Units({0xFFFD, 0xFFFD})},
      {"overlong three-byte", Bytes({0xE0, 0x80, 0xAF}), Units({0xFFFD, 0xFFFD})},
      {"above U+10FFFF", Bytes({0xF4, 0x90, 0x80, 0x80}), Units({0xFFFD, 0xFFFD, 0xFFFD})},
      {"lead without continuation", Bytes({0xE2, 0x28, 0xA1}), Units({0xFFFD, '(', 0xFFFD})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.name;
  }
}

TEST(Utf16ToUtf8, ConvertsAsTheWindowsFunctionDoes) {
  // An unpaired surrogate becomes EF BF BD, the UTF-8 form of U+FFFD, and its neighbours are kept.
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"ascii", "report.txt", Units({'r', 'e', 'p', 'o', 'r', 't', '.', 't', 'x', 't'})},
      {"two-byte", Bytes({0xC3, 0xA9}), Units({0xE9})},
      {"surrogate pair", Bytes({0xF0, 0x9F, 0x98, 0x80}), Units({0xD83D, 0xDE00})},
      {"NUL inside", "ab", Units({'a', 'b', 0, 'c'})},
      {"NUL first", "", Units({0, 'a'})},
      {"lone high surrogate", Bytes({'a', 0xEF, 0xBF, 0xBD, 'b'}), Units({'a', 0xD800, 'b'})},
      {"lone low surrogate at end", Bytes({'a', 0xEF, 0xBF, 0xBD}), Units({'a', 0xDC00})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.name;
  }
}

// The worst cases fill the scratch buffers without overflowing them: n ASCII bytes give n
// units, and n units between U+0800 and U+FFFF give 3n bytes.
TEST(Conversions, LargestOutputsFitTheScratchBuffers) {
  const std::string ascii(100000, 'x');
  const WideString wide = Utf8ToUtf16(ascii);
  ASSERT_EQ(wide.size(), ascii.size());
  EXPECT_EQ(Utf16ToUtf8(wide), ascii);

  const WideString cjk(100000, static_cast<platform::WideChar>(0x4E2D));
  const std::string utf8 = Utf16ToUtf8(cjk);
  ASSERT_EQ(utf8.size(), 3 * cjk.size());
  EXPECT_EQ(Utf8ToUtf16(utf8), cjk);

  const WideString single(1, static_cast<platform::WideChar>(0xFFFF));
  EXPECT_EQ(Utf16ToUtf8(single), Bytes({0xEF, 0xBF, 0xBF}));
}

TEST(Conversions, RoundTripEveryScalarValue) {
  std::string utf8;
  // Starts at 1 because a NUL would end the conversion and cut off everything after it.
  for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
    // Surrogates are not scalar values; encoded, they would come back as U+FFFD and break the
    // round trip.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (cp < 0x80) {
      utf8 += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // For U+00E9, 0xE9 >> 6 is 3 and the low six bits are 0x29, giving C3 A9.
      utf8 += static_cast<char>(0xC0 | (cp >> 6));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (cp >> 12));
      utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (cp >> 18));
      utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  const WideString wide = Utf8ToUtf16(utf8);
  // 65535 - 2048 = 63487 single units, plus two for each of the 1048576 code points above U+FFFF,
  // makes 2160639.
  EXPECT_EQ(wide.size(), (0xFFFFu - 0x800u) + 2u * 0x100000u);  // BMP less surrogates, pairs
  EXPECT_EQ(Utf16ToUtf8(wide), utf8);
}

}  // namespace
