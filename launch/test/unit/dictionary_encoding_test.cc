#include "spellchecker/dictionary_encoding.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "spellchecker/utf_conversion.h"

namespace {

using platform::WideChar;
using platform::WideString;
using WordForm = DictionaryEncoding::WordForm;

// The character of each byte from 1 to 255 of every 8-bit set, 0 where it has none, as the
// published mapping tables give them (charset_tables.py writes them from Python's codecs).
struct SetTable {
  const char* set;
  std::array<char32_t, 255> points;
};
const SetTable kTables[] = {
#include "charset_tables.inc"
};

// Where the conversions of this system knowingly differ from those tables (byte, character; 0
// for none). Windows, as Wine has its code pages: 28597 is ISO 8859-7 of 1987 (modifier letters
// for the quotation marks, without the euro, drachma and ypogegrammeni of 2003), 28598 has an
// overline for the macron and no direction marks, 21866 has the Belarusian short u where KOI8-U
// has box drawing, 1251 gives 0x98 a C1 control, and 874 is Windows' superset of TIS-620.
// The stand-in has iconv's TIS-620, which leaves 0x80 to 0x9F without the C1 controls.
struct Difference {
  const char* set;
  unsigned char byte;
  char32_t point;
};
#ifdef _WIN32
const Difference kDifferences[] = {
    {"ISO8859-7", 0xA1, 0x02BD},        {"ISO8859-7", 0xA2, 0x02BC}, {"ISO8859-7", 0xA4, 0},
    {"ISO8859-7", 0xA5, 0},             {"ISO8859-7", 0xAA, 0},      {"ISO8859-8", 0xAF, 0x203E},
    {"ISO8859-8", 0xFD, 0},             {"ISO8859-8", 0xFE, 0},      {"KOI8-U", 0xAE, 0x045E},
    {"KOI8-U", 0xBE, 0x040E},           {"microsoft-cp1251", 0x98, 0x0098},
    {"TIS620-2533", 0x80, 0x20AC},      {"TIS620-2533", 0x85, 0x2026},
    {"TIS620-2533", 0x91, 0x2018},      {"TIS620-2533", 0x92, 0x2019},
    {"TIS620-2533", 0x93, 0x201C},      {"TIS620-2533", 0x94, 0x201D},
    {"TIS620-2533", 0x95, 0x2022},      {"TIS620-2533", 0x96, 0x2013},
    {"TIS620-2533", 0x97, 0x2014},      {"TIS620-2533", 0xA0, 0x00A0},
};
#else
const std::vector<Difference> kDifferences = [] {
  std::vector<Difference> differences;
  for (unsigned byte = 0x80; byte <= 0x9F; ++byte) {
    differences.push_back({"TIS620-2533", static_cast<unsigned char>(byte), 0});
  }
  return differences;
}();
#endif

// The character this system gives the byte in the set.
char32_t Expected(const SetTable& table, unsigned char byte) {
  for (const Difference& difference : kDifferences) {
    if (difference.set == std::string(table.set) && difference.byte == byte) {
      return difference.point;
    }
  }
  return table.points[byte - 1];
}

std::string Utf8Of(char32_t point) {
  WideString wide;
  if (point >= 0x10000) {
    wide += static_cast<WideChar>(0xD800 + ((point - 0x10000) >> 10));
    wide += static_cast<WideChar>(0xDC00 + ((point - 0x10000) & 0x3FF));
  } else {
    wide += static_cast<WideChar>(point);
  }
  return Utf16ToUtf8(wide);
}

std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

TEST(DictionaryEncoding, SetNamesAreMatchedAsHunspellMatchesThem) {
  struct Case {
    const char* name;
    bool known;
    bool utf8;
  };
  const Case cases[] = {
      {"UTF-8", true, true},
      {"ISO8859-2", true, false},
      {"iso8859-2", true, false},
      {"ISO-8859-2", true, false},
      {"ISO_8859-2", true, false},
      {"ISO88592", true, false},
      {"microsoft-cp1251", true, false},
      {"cp1251", true, false},
      {"koi8r", true, false},
      {"TIS620-2533", true, false},
      // Hunspell reads these as 8-bit sets it does not know.
      {"utf-8", false, false},
      {"UTF8", false, false},
      {"latin2", false, false},
      {"8859-2", false, false},
      {"ISO8859-2x", false, false},
      {"", false, false},
      // Known to Hunspell, but without a conversion that refuses substitutes.
      {"ISO8859-10", false, false},
      {"ISO8859-14", false, false},
      {"ISCII-DEVANAGARI", false, false},
  };
  for (const Case& c : cases) {
    const std::optional<DictionaryEncoding> encoding = DictionaryEncoding::ForSet(c.name);
    EXPECT_EQ(encoding.has_value(), c.known) << c.name;
    if (encoding) {
      EXPECT_EQ(encoding->IsUtf8(), c.utf8) << c.name;
    }
  }
}

// Every byte of every set decodes to its character, and that character encodes to the byte; a
// byte the set leaves undefined does not decode.
TEST(DictionaryEncoding, EveryByteOfEverySetConvertsBothWays) {
  for (const SetTable& table : kTables) {
    const std::optional<DictionaryEncoding> encoding = DictionaryEncoding::ForSet(table.set);
    ASSERT_TRUE(encoding.has_value()) << table.set;
    for (unsigned byte = 1; byte <= 0xFF; ++byte) {
      const char32_t point = Expected(table, static_cast<unsigned char>(byte));
      const std::string bytes(1, static_cast<char>(byte));
      const std::string where = std::string(table.set) + " " + Hex(byte);
      std::string utf8;
      if (point == 0) {
        EXPECT_FALSE(encoding->ToUtf8(bytes, utf8)) << where << " decoded as " << utf8;
        continue;
      }
      ASSERT_TRUE(encoding->ToUtf8(bytes, utf8)) << where;
      EXPECT_EQ(utf8, Utf8Of(point)) << where << " should be U+" << Hex(point);
      std::string back;
      ASSERT_TRUE(encoding->FromUtf8(utf8.data(), utf8.size(), back)) << where;
      EXPECT_EQ(back, bytes) << where;
    }
  }
}

TEST(DictionaryEncoding, CharactersOutsideTheSetAreRefusedNotReplaced) {
  struct Case {
    const char* set;
    std::string word;
  };
  const Case cases[] = {
      {"ISO8859-1", "ząb"},       {"ISO8859-1", "\xE2\x82\xAC"},  // the euro sign
      {"ISO8859-2", "caf\xC3\xA8"},  // è: ISO 8859-2 has é, not è
      {"KOI8-R", "d\xC3\xA9j\xC3\xA0"}, {"ISO8859-7", "\xF0\x9F\x98\x80"},  // outside the BMP
      {"ISO8859-1", "\xEF\xBF\xBD"},  // U+FFFD, which a lone surrogate becomes
  };
  for (const Case& c : cases) {
    const std::optional<DictionaryEncoding> encoding = DictionaryEncoding::ForSet(c.set);
    ASSERT_TRUE(encoding.has_value()) << c.set;
    std::string out;
    EXPECT_FALSE(encoding->FromUtf8(c.word.data(), c.word.size(), out)) << c.set << ": " << out;
    const WideString wide = Utf8ToUtf16(c.word);
    char buffer[16];
    EXPECT_EQ(encoding->Encode(buffer, sizeof buffer, wide.data(),
                               static_cast<std::int32_t>(wide.size())),
              WordForm::kUnrepresentable)
        << c.set << ": " << c.word;
  }
  // A lone surrogate, which only the UTF-16 text of a text check can hold.
  const WideString lone{WideChar('a'), WideChar(0xD800), WideChar('b')};
  char buffer[16];
  EXPECT_EQ(DictionaryEncoding::ForSet("ISO8859-1")
                ->Encode(buffer, sizeof buffer, lone.data(), static_cast<std::int32_t>(lone.size())),
            WordForm::kUnrepresentable);
}

TEST(DictionaryEncoding, WordsOfTheTextCheckFitInTheBufferInTheSetsBytes) {
  const DictionaryEncoding latin1 = *DictionaryEncoding::ForSet("ISO8859-1");
  const DictionaryEncoding utf8 = *DictionaryEncoding::ForSet("UTF-8");
  char buffer[8];
  const WideString seven(7, WideChar(0xE9));  // é: one byte in ISO 8859-1, two in UTF-8
  EXPECT_EQ(latin1.Encode(buffer, sizeof buffer, seven.data(), 7), WordForm::kWritten);
  EXPECT_EQ(std::string(buffer), std::string(7, '\xE9'));
  const WideString eight(8, WideChar(0xE9));
  EXPECT_EQ(latin1.Encode(buffer, sizeof buffer, eight.data(), 8), WordForm::kTooLong);
  EXPECT_EQ(utf8.Encode(buffer, sizeof buffer, seven.data(), 3), WordForm::kWritten);
  EXPECT_EQ(std::string(buffer), "\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_EQ(utf8.Encode(buffer, sizeof buffer, seven.data(), 4), WordForm::kTooLong);
  // The smallest buffers: one holds the empty word only, none holds nothing.
  EXPECT_EQ(latin1.Encode(buffer, 1, seven.data(), 1), WordForm::kTooLong);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(latin1.Encode(buffer, 1, seven.data(), 0), WordForm::kWritten);
}

TEST(DictionaryEncoding, UndefinedBytesAreRefusedAndUtf8PassesUnchanged) {
  std::string out = "untouched";
  // 0xAE has no character in ISO 8859-7.
  EXPECT_FALSE(DictionaryEncoding::ForSet("ISO8859-7")->ToUtf8("\xE1\xAE", out));
  const DictionaryEncoding utf8;
  EXPECT_TRUE(utf8.IsUtf8());
  ASSERT_TRUE(utf8.FromUtf8("na\xC3\xAFve\0x", 8, out));
  EXPECT_EQ(out, std::string("na\xC3\xAFve\0x", 8));
  ASSERT_TRUE(utf8.ToUtf8("\xFF", out));
  EXPECT_EQ(out, "\xFF") << "UTF-8 dictionaries keep their bytes as they are";
  // The empty word is the empty word in every set.
  const DictionaryEncoding koi8 = *DictionaryEncoding::ForSet("KOI8-R");
  ASSERT_TRUE(koi8.FromUtf8("", 0, out));
  EXPECT_EQ(out, "");
  ASSERT_TRUE(koi8.ToUtf8("", out));
  EXPECT_EQ(out, "");
}

}  // namespace
