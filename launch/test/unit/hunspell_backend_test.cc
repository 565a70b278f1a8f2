/*
 * Checks HunspellBackend against small fixture dictionaries and the system's en_US: how a language
 * and directory become file paths, what a load or a failed load leaves behind, how single words
 * are judged and how running text is cut into words. The usual path is to build a backend, call
 * SetDictionary and then question it, since a backend without a dictionary reports nothing. The
 * text tables are shared, so that FindMisspellings and the text check handle face the same rows.
 * Where the library's suggestions matter, a plain Hunspell object loaded from the same files
 * supplies the expected list.
 */
#include "spellchecker/hunspell_backend.h"

#include <gtest/gtest.h>
#include <hunspell.hxx>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using platform::WideChar;
using platform::WideString;
using Spans = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// The fixture en_US knows hello(s), world(s), well and don't (its affix file adds the "s");
// every other word is misspelled. en_US_x knows only xylo; solo.dic has no affix file.
const std::string kFixtures = LAUNCH_FIXTURES_DIR "/hunspell";

// Copies unit by unit, so lone surrogates and NULs survive. A NUL is kept only when the literal
// carries the s suffix: u"helo wrld\0"s arrives as 10 units, while a bare literal is cut at its
// first NUL on the way into the parameter.
WideString Wide(const std::u16string& text) {
  return WideString(text.begin(), text.end());
}

// Pairs compare with == and GoogleTest can print them, so a failed check shows both lists. The end
// is exclusive: "helo" at the start of a text is {0, 4}.
Spans Pairs(const std::vector<MisspellingSpan>& spans) {
  Spans pairs;
  for (const MisspellingSpan& span : spans) pairs.emplace_back(span.start, span.end);
  return pairs;
}

// The units past `length` stay in place, so that a check which reads them gives another answer.
Spans Find(SpellBackend& backend, const WideString& text, std::uint64_t length) {
  return Pairs(backend.FindMisspellings(text.data(), length));
}

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the bytes,
// line ends included, as they are on disk.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  // The flush comes before the stream's state is read, because a write error that first shows in
  // the destructor would go unnoticed. A failed open gives false here too.
  return static_cast<bool>(out.flush());
}

bool Readable(const std::string& path) {
  std::ifstream in(path);
  return in.is_open();
}

// What a C file function sees of a path. Without a NUL, find gives npos and the whole text comes
// back; "d/secret\0.dic" becomes "d/secret".
std::string CutAtNul(const std::string& text) {
  return text.substr(0, text.find('\0'));
}

// Owns a directory for the length of one test. It must outlive whatever still uses files inside
// it, since the destructor removes the whole tree.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("launch-hunspell-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overload reports a failed removal instead of throwing; an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string Path(const std::string& name = "") const {
    // The empty name is handled apart because joining a path with "" would add a trailing slash.
    // generic_string gives forward slashes on Windows too.
    return name.empty() ? path_.generic_string() : (path_ / name).generic_string();
  }

 private:
  fs::path path_;
};

// The current directory belongs to the whole process, so this fits only tests in which no other
// thread resolves relative paths. The destructor also restores it when an ASSERT leaves the test
// early.
class ScopedCurrentDir {
 public:
  // The initializer saves the old directory before the body changes it; the other way round there
  // would be nothing to go back to.
  explicit ScopedCurrentDir(const fs::path& dir) : previous_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~ScopedCurrentDir() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

// --- Without a dictionary ----------------------------------------------------------------------

TEST(HunspellBackend, WithoutDictionaryAnswersNothing) {
  HunspellBackend backend;
  EXPECT_TRUE(backend.IsHunspell());
  // False here means that there is nothing to judge with, not that the word is right. The later
  // tests use the same answer as their sign that no dictionary is loaded.
  EXPECT_FALSE(backend.IsMisspelled("helo"));
  EXPECT_TRUE(backend.GetCorrectionsForMisspelling("helo").empty());
  // The text is not read at all.
  EXPECT_TRUE(backend.FindMisspellings(nullptr, 1000).empty());
  // Neither call has a dictionary to change; both must simply return, and the answer below must
  // stay as it was.
  backend.Add("helo");
  backend.Remove("hello");
  EXPECT_FALSE(backend.IsMisspelled("helo"));
  EXPECT_TRUE(backend.GetAvailableDictionaries(kFixtures).empty());
}

// --- SetDictionary ---------------------------------------------------------------------------

TEST(HunspellBackend, BuildsPathsByPlainConcatenation) {
  struct Case {
    std::string language, directory, affix, dictionary;
  };
  // The hyphens of the language become underscores, while its case and spaces stay. One slash is
  // put in between without looking at the directory: "en-US-x" in "d" gives "d" + "/" + "en_US_x"
  // + ".aff", "dicts/" ends up with two slashes, and an empty directory leaves a path that starts
  // at the root.
  const std::vector<Case> cases = {
      {"en-US", ".", "./en_US.aff", "./en_US.dic"},
      {"en_US", ".", "./en_US.aff", "./en_US.dic"},
      {"en-US-x", "d", "d/en_US_x.aff", "d/en_US_x.dic"},
      {"EN-us", "d", "d/EN_us.aff", "d/EN_us.dic"},
      {" en ", "d", "d/ en .aff", "d/ en .dic"},
      {"en_US", "dicts/", "dicts//en_US.aff", "dicts//en_US.dic"},
      {"en_US", "", "/en_US.aff", "/en_US.dic"},
      {"", "d", "d/.aff", "d/.dic"},
  };
  for (const Case& c : cases) {
    const DictionaryPaths paths = MakeDictionaryPaths(c.language, c.directory);
    EXPECT_EQ(paths.affix, c.affix) << c.language << " in " << c.directory;
    EXPECT_EQ(paths.dictionary, c.dictionary) << c.language << " in " << c.directory;
  }
}

TEST(HunspellBackend, HyphenAndUnderscoreNameTheSameFiles) {
  for (const char* language : {"en-US", "en_US"}) {
    HunspellBackend backend;
    ASSERT_TRUE(backend.SetDictionary(language, kFixtures)) << language;
    EXPECT_FALSE(backend.IsMisspelled("hellos")) << language << ": affix rule not loaded";
    EXPECT_TRUE(backend.IsMisspelled("helo")) << language;
  }
  HunspellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en-US-x", kFixtures));
  EXPECT_FALSE(backend.IsMisspelled("xylo"));
  // "hello" is in en_US but not in en_US_x, so this fails if the tag is shortened to its first two
  // parts.
  EXPECT_TRUE(backend.IsMisspelled("hello"));
}

TEST(HunspellBackend, DirectoryIsJoinedWithOneSlash) {
  HunspellBackend backend;
  EXPECT_TRUE(backend.SetDictionary("en_US", kFixtures + "/"));
  EXPECT_TRUE(backend.IsMisspelled("helo"));

  // An empty directory names files at the root, not in the current directory.
  ScopedCurrentDir inFixtures(kFixtures);
  // Shows that the bare file name would open from here. The refusal below is then owed to the
  // leading slash and not to a missing file.
  ASSERT_TRUE(Readable("en_US.dic"));
  EXPECT_FALSE(backend.SetDictionary("en_US", ""));
  // "helo" was reported a few steps above, so the change to false shows that the failed call
  // dropped the dictionary loaded before it.
  EXPECT_FALSE(backend.IsMisspelled("helo"));
}

TEST(HunspellBackend, FailedSetDictionaryLeavesNoDictionary) {
  HunspellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en_US", kFixtures));
  // Proves that a dictionary is at work first; without this the false answers below could come
  // from a load that never happened.
  ASSERT_TRUE(backend.IsMisspelled("helo"));

  EXPECT_FALSE(backend.SetDictionary("fr_FR", kFixtures));
  EXPECT_FALSE(backend.IsMisspelled("helo"));
  EXPECT_TRUE(backend.GetCorrectionsForMisspelling("helo").empty());
  // The counted NUL closes the last word, so a surviving en_US would report both {0, 4} and {5,
  // 9}.
  const WideString text = Wide(u"helo wrld\0"s);
  EXPECT_TRUE(Find(backend, text, text.size()).empty());

  // This time the failure starts from a backend that is already empty, and it must stay empty.
  EXPECT_FALSE(backend.SetDictionary("en_US", kFixtures + "/missing"));
  EXPECT_FALSE(backend.IsMisspelled("helo"));
}

TEST(HunspellBackend, DictionaryWithoutAffixFileLoads) {
  // Guards the fixture: if someone adds a solo.aff, the test would still load a dictionary but no
  // longer show that the affix file is optional.
  ASSERT_FALSE(Readable(kFixtures + "/solo.aff"));
  HunspellBackend backend;
  EXPECT_TRUE(backend.SetDictionary("solo", kFixtures));
  EXPECT_FALSE(backend.IsMisspelled("hello"));
  EXPECT_TRUE(backend.IsMisspelled("hellos"));  // no affix rules
}

TEST(HunspellBackend, EachSetDictionaryStartsFromTheFiles) {
  HunspellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en_US", kFixtures));
  // Both changes go to the loaded dictionary only. The checks after the second load rely on the
  // fixture files being unchanged.
  backend.Add("helo");
  backend.Remove("world");
  EXPECT_FALSE(backend.IsMisspelled("helo"));
  EXPECT_TRUE(backend.IsMisspelled("world"));

  // The other spelling of the tag leads to the same two files, so a backend that skipped the load
  // for a language it already has would keep the changes and fail here.
  ASSERT_TRUE(backend.SetDictionary("en-US", kFixtures));
  EXPECT_TRUE(backend.IsMisspelled("helo"));
  EXPECT_FALSE(backend.IsMisspelled("world"));
}

// A language or directory that would make the backend open files other than
// <directory>/<language>.dic and .aff. Each case plants a dictionary exactly where an unguarded
// backend would look, so that only the refusal keeps it from loading.
TEST(HunspellBackend, RefusesNamesThatLeaveTheDirectory) {
  TempDir temp;
  const std::string dicts = temp.Path("dicts");
  fs::create_directories(dicts);
  fs::create_directories(temp.Path("outside"));
  const std::string affix = ReadFile(kFixtures + "/en_US.aff");
  // A word list opens with its approximate word count, then has one word per line. None of these
  // words is in the fixture en_US, which lets the checks tell the two lists apart.
  const std::string planted = "2\nalpha\nbeta\n";
  ASSERT_TRUE(WriteFile(dicts + "/en_US.aff", affix));
  ASSERT_TRUE(WriteFile(dicts + "/en_US.dic", ReadFile(kFixtures + "/en_US.dic")));

  struct Case {
    const char* name;
    std::string language;
    std::string directory;
  };
  // The directory stays a plain prefix, so "../outside/en_US" leads from dicts to the neighbouring
  // outside directory, which is why that one is created above. On systems where a backslash is no
  // separator, the second row is just an odd file name inside dicts.
  const std::vector<Case> unsafe = {
      {"slash", "../outside/en_US", dicts},
      {"backslash", "..\\outside\\en_US", dicts},
      // On Windows "en:US.dic" is the stream "US.dic" of the file "en"; under Wine a plain file.
      // Not "c:en_US": to std::filesystem on Windows, a listed "c:en_US.dic" is a path relative
      // to drive C, which the clean-up's remove_all (libstdc++ 12) retries forever.
      {"colon", "en:US", dicts},
      {"NUL in language", "secret\0"s, dicts},
      {"NUL in language, then more", "secret\0/../en_US"s, dicts},
      {"NUL in directory", "en_US", dicts + "/secret\0junk"s},
  };
  for (const Case& c : unsafe) {
    const DictionaryPaths paths = MakeDictionaryPaths(c.language, c.directory);
    // File functions stop at the first NUL, so the files are planted under the shortened names.
    // "secret\0" in dicts turns into dicts/secret for both paths, the extensions being lost behind
    // the NUL.
    const std::string affixAt = CutAtNul(paths.affix);
    const std::string dictionaryAt = CutAtNul(paths.dictionary);
    // When both names shrink to the same one, there is only one file, and it must hold the word
    // list.
    if (affixAt != dictionaryAt) {
      ASSERT_TRUE(WriteFile(affixAt, affix)) << c.name;
    }
    ASSERT_TRUE(WriteFile(dictionaryAt, planted)) << c.name;
    // The file is there and opens, so a false from SetDictionary cannot be put down to a missing
    // dictionary.
    ASSERT_TRUE(Readable(dictionaryAt)) << c.name;

    HunspellBackend backend;
    // A good dictionary goes in first, so that the refusal must also clear it, as other failures
    // do.
    ASSERT_TRUE(backend.SetDictionary("en_US", dicts));
    EXPECT_FALSE(backend.SetDictionary(c.language, c.directory)) << c.name;
    // "zzzz" is in neither the fixture list nor the planted one. Whichever dictionary was loaded
    // would report it, so false means that none is.
    EXPECT_FALSE(backend.IsMisspelled("zzzz")) << c.name << ": a dictionary is loaded";
  }

  // Other tags, however unusual, keep the plain behaviour.
  const std::vector<Case> safe = {
      {"script and region", "sr-Latn-RS", dicts},
      {"digits", "de_DE_1901", dicts},
      {"dots", "..en", dicts},
  };
  // "..en" has two dots but no separator, so it names the file ..en.dic inside dicts. A check that
  // refused dots as such would fail on this row.
  for (const Case& c : safe) {
    const DictionaryPaths paths = MakeDictionaryPaths(c.language, c.directory);
    ASSERT_TRUE(WriteFile(paths.affix, affix)) << c.name;
    ASSERT_TRUE(WriteFile(paths.dictionary, planted)) << c.name;
    HunspellBackend backend;
    EXPECT_TRUE(backend.SetDictionary(c.language, c.directory)) << c.name;
    EXPECT_FALSE(backend.IsMisspelled("alpha")) << c.name;
    // "alpha" is only in the planted list and "hello" only in the fixture's; the two answers
    // together show that the planted file was read.
    EXPECT_TRUE(backend.IsMisspelled("hello")) << c.name;
  }
}

// --- Word operations ---------------------------------------------------------------------------

TEST(HunspellBackend, WordOperationsReachTheLibrary) {
  HunspellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en_US", kFixtures));
  EXPECT_FALSE(backend.IsMisspelled("hello"));
  EXPECT_FALSE(backend.IsMisspelled("worlds"));
  EXPECT_FALSE(backend.IsMisspelled(""));
  EXPECT_TRUE(backend.IsMisspelled("helo"));

  const std::vector<std::string> corrections = backend.GetCorrectionsForMisspelling("helo");
  // ASSERT and not EXPECT: front() on an empty vector is undefined, so the test has to stop here.
  ASSERT_FALSE(corrections.empty());
  EXPECT_EQ(corrections.front(), "hello");
  // With nothing near enough to suggest, the answer is an empty list.
  EXPECT_TRUE(backend.GetCorrectionsForMisspelling("qqqqxqqqq").empty());

  backend.Add("wrld");
  EXPECT_FALSE(backend.IsMisspelled("wrld"));
  backend.Remove("hello");
  EXPECT_TRUE(backend.IsMisspelled("hello"));
}

TEST(HunspellBackend, WordsReachTheLibraryUpToTheirFirstNul) {
  // The library's string calls would judge the whole string, and one this long as misspelled.
  const std::string tail = "\0"s + std::string(300, 'z');
  HunspellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en_US", kFixtures));
  // The string has 306 bytes: "hello", the NUL and 300 letters. Only the first five may count.
  EXPECT_FALSE(backend.IsMisspelled("hello" + tail));
  EXPECT_TRUE(backend.IsMisspelled("helo" + tail));
  // The NUL comes first, so the word is empty, and an empty word is not misspelled.
  EXPECT_FALSE(backend.IsMisspelled(tail));
  EXPECT_EQ(backend.GetCorrectionsForMisspelling("helo" + tail),
            backend.GetCorrectionsForMisspelling("helo"));
  // Two empty lists would also have passed the comparison above; this rules that out.
  ASSERT_FALSE(backend.GetCorrectionsForMisspelling("helo").empty());

  // Add and Remove have to cut at the NUL as well. The checks ask for the short forms, which would
  // not be affected if the long strings had been stored or removed.
  backend.Add("wrld" + tail);
  EXPECT_FALSE(backend.IsMisspelled("wrld"));
  backend.Remove("well" + tail);
  EXPECT_TRUE(backend.IsMisspelled("well"));
}

// --- The word encoder --------------------------------------------------------------------------

struct EncodeCase {
  std::string name;
  // Counts the whole buffer with the place for the NUL, so "abc" needs 4.
  std::int32_t size;
  std::u16string source;
  std::string expected;  // the NUL-terminated text in the buffer; nothing when size is 0
};

TEST(Utf16ToUtf8Encoder, WritesOnlyInsideTheBuffer) {
  // A text goes in whole or not at all: with 3 bytes "abc" gives an empty string, not "ab". U+00E9
  // takes two bytes and the NUL one, so it fits in 3 and not in 2; the replacement character takes
  // three and needs 4.
  const std::vector<EncodeCase> cases = {
      {"fits", 4, u"abc", "abc"},
      {"one byte too few", 3, u"abc", ""},
      {"two-byte character fits", 3, u"\u00E9", "\xC3\xA9"},
      {"two-byte character does not fit", 2, u"\u00E9", ""},
      {"lone surrogate becomes U+FFFD", 4, u"\xD800", "\xEF\xBF\xBD"},
      {"empty source", 2, u"", ""},
      {"size 1 holds only the NUL", 1, u"abc", ""},
      {"size 1, empty source", 1, u"", ""},
      {"size 0 writes nothing", 0, u"abc", ""},
  };
  constexpr char kUntouched = '#';
  // A write of up to this many bytes past the end lands in memory the vector owns, where the last
  // check of the loop can see it.
  constexpr std::size_t kGuard = 16;
  // One encoder serves the rows in turn, so a text that did not fit must not spoil the next
  // conversion.
  Utf16ToUtf8Encoder encoder;
  for (const EncodeCase& c : cases) {
    // The bytes past `size` must stay as they were: a write there shows in every build.
    const auto size = static_cast<std::size_t>(c.size);
    std::vector<char> memory(size + kGuard, kUntouched);
    const WideString source = Wide(c.source);
    // The result is true for each row, also where the text did not fit. An empty buffer is the
    // only sign of that.
    EXPECT_TRUE(encoder.Encode(memory.data(), c.size, source.data(),
                               static_cast<std::int32_t>(source.size())))
        << c.name;
    if (size > 0) {
      // The vector starts out full of '#'. If no NUL is written, the search runs to the end of the
      // vector, and the length check below fails because the text is then 16 longer than the
      // buffer.
      const std::string text(memory.begin(), std::find(memory.begin(), memory.end(), '\0'));
      EXPECT_EQ(text, c.expected) << c.name;
      EXPECT_LT(text.size(), size) << c.name << ": the NUL lies inside the buffer";
    }
    EXPECT_EQ(std::string(memory.begin() + c.size, memory.end()), std::string(kGuard, kUntouched))
        << c.name;
  }
}

// --- FindMisspellings ----------------------------------------------------------------------------

constexpr std::uint64_t kWholeText = ~std::uint64_t{0};

struct TextCase {
  std::string name;
  WideString text;
  Spans spans;
  // Rows that leave this out mean the full text. Zero could not be the marker, since one row
  // passes a length of 0 with text behind it.
  std::uint64_t length = kWholeText;
};

// Rows are {name, text, spans, length}. A word is reported only once something ends it: "helo
// wrld" gives just {0, 4}, and a counted NUL at the end adds {5, 9}. In "helo'x " with length 5
// the apostrophe at 4 is the last unit that counts, so the x at 5 must not carry the word on.
std::vector<TextCase> TextCases() {
  // One code unit but two bytes in UTF-8. The limit of 255 bytes therefore falls between 127 of
  // them, which make 254 bytes, and 128, which make 256.
  const WideChar eAcute = 0xE9;
  // A digit or control character touching a word makes the whole word go unreported: "helo2 wrld."
  // gives only {6, 10}. A NUL can end a word, yet a word directly behind it is passed over, so in
  // "helo \0wrld wrld\0" the one at 6 is missing and the one at 11 is found.
  std::vector<TextCase> cases = {
      {"last word open at the end", Wide(u"helo wrld"), {{0, 4}}},
      {"counted NUL ends the last word", Wide(u"helo wrld\0"s), {{0, 4}, {5, 9}}},
      {"full stop ends a word", Wide(u"wrld."), {{0, 4}}},
      {"apostrophe in the last position", Wide(u"helo'"), {{0, 4}}},
      {"look-ahead stays inside the length", Wide(u"helo'x "), {{0, 4}}, 5},
      {"apostrophe inside a word", Wide(u"don't "), {}},
      {"apostrophe before a word", Wide(u"'helo "), {{1, 5}}},
      {"apostrophe after a word", Wide(u"helo' wrld."), {{0, 4}, {6, 10}}},
      // U+00AA is a letter and punctuation: taken after an apostrophe, it is not looked at again.
      {"apostrophe takes the letter after it", Wide(u"wrld'\u00AAwrld "), {{0, 10}}},
      {"word runs into a digit", Wide(u"helo2 wrld."), {{6, 10}}},
      {"digit before a word", Wide(u"2helo wrld."), {{6, 10}}},
      {"hyphen splits", Wide(u"well-helo."), {{5, 9}}},
      {"underscore splits", Wide(u"helo_well "), {{0, 4}}},
      {"empty", WideString(), {}},
      {"length 0", Wide(u"helo "), {}, 0},
      {"255 ASCII letters", WideString(255, 'x') + WideChar(' '), {{0, 255}}},
      {"256 ASCII letters", WideString(256, 'x') + WideChar(' '), {}},
      {"127 e-acute", WideString(127, eAcute) + WideChar(' '), {{0, 127}}},
      {"128 e-acute", WideString(128, eAcute) + WideChar(' '), {}},
      {"long words do not stop the next", WideString(300, 'x') + Wide(u" wrld."), {{301, 305}}},
      {"words in their order", Wide(u"wrld, well. helo\nwrld\t"), {{0, 4}, {12, 16}, {17, 21}}},
      // Classes of single code units.
      {"control character", Wide(u"helo\x01 wrld."), {{6, 10}}},
      {"control character before a word", Wide(u"\x01helo wrld."), {{6, 10}}},
      {"NUL between words", Wide(u"helo \0wrld wrld\0"s), {{0, 4}, {11, 15}}},
      {"non-BMP letter, unit by unit", Wide(u"helo\U00010400 wrld."), {{7, 11}}},
      {"U+2019 is plain punctuation", Wide(u"don\u2019t "), {{0, 3}, {4, 5}}},
      {"letter from U+0100", Wide(u"\u0100wrld "), {{0, 5}}},
      {"white space from U+0100", Wide(u"helo\u3000wrld."), {{0, 4}, {5, 9}}},
      {"punctuation from U+0100", Wide(u"helo\u2014wrld."), {{0, 4}, {5, 9}}},
      {"U+FFFF has no class", Wide(u"helo\uFFFF wrld."), {{6, 10}}},
      {"no-break space", Wide(u"helo\u00A0wrld."), {{0, 4}, {5, 9}}},
      {"multiplication sign", Wide(u"helo\u00D7wrld."), {{0, 4}, {5, 9}}},
      {"Latin-1 letters", Wide(u"\u00C0\u00FF\u00D8 "), {{0, 3}}},
  };
  // U+00AA, U+00B5 and U+00BA open a word as letters but end one as punctuation.
  const std::pair<char16_t, const char*> both[] = {
      {u'\u00AA', "U+00AA"}, {u'\u00B5', "U+00B5"}, {u'\u00BA', "U+00BA"}};
  for (const auto& [unit, label] : both) {
    const std::u16string c(1, unit);
    cases.push_back({std::string(label) + " opens a word", Wide(c + u"wrld "), {{0, 5}}});
    // The unit at 4 closes the first word and is used up by that. Were it looked at again as a
    // letter, the second span would be {4, 9} and not {5, 9}.
    cases.push_back({std::string(label) + " ends a word", Wide(u"wrld" + c + u"wrld "), {{0, 4}, {5, 9}}});
  }
  return cases;
}

std::uint64_t LengthOf(const TextCase& c) {
  return c.length == kWholeText ? c.text.size() : c.length;
}

TEST(HunspellBackend, FindMisspellingsSplitsTextIntoWords) {
  HunspellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en_US", kFixtures));
  // One backend takes the rows in turn. The first leaves "wrld" open at its end, and none of that
  // may reach the next text.
  for (const TextCase& c : TextCases()) {
    EXPECT_EQ(Find(backend, c.text, LengthOf(c)), c.spans) << c.name;
  }
}

TEST(HunspellBackend, FindMisspellingsJudgesWholeWords) {
  // Words the fixture lacks show where the tokenizer cut: "don" and "t" would be reported.
  HunspellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en_US", kFixtures));
  const WideString text = Wide(u"don't hellos worlds.");
  EXPECT_TRUE(Find(backend, text, text.size()).empty());
  backend.Remove("don't");
  // The span covers the apostrophe and the t, so the word went to the dictionary in one piece.
  EXPECT_EQ(Find(backend, text, text.size()), (Spans{{0, 5}}));
}

TEST(TextCheckHandle, DefaultAnswersWhatFindMisspellingsAnswers) {
  HunspellBackend backend;
  const WideString text = Wide(u"helo wrld\0"s);
  // Made before a dictionary is loaded, on purpose: the handle has to ask the backend at each
  // check and cannot keep what was loaded when it was created.
  std::unique_ptr<TextCheckHandle> handle = backend.CreateTextCheckHandle();
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(handle->CheckText(text.data(), text.size()).empty());

  ASSERT_TRUE(backend.SetDictionary("en_US", kFixtures));
  for (const TextCase& c : TextCases()) {
    const std::uint64_t length = LengthOf(c);
    EXPECT_EQ(Pairs(handle->CheckText(c.text.data(), length)),
              Pairs(backend.FindMisspellings(c.text.data(), length)))
        << c.name;
  }
  backend.Add("helo");  // the handle sees the backend's current state
  EXPECT_EQ(Pairs(handle->CheckText(text.data(), text.size())), (Spans{{5, 9}}));
}

// --- Dictionaries in 8-bit sets ----------------------------------------------------------------

// The fixtures fr_ISO1 (ISO8859-1), pl_ISO2 (ISO8859-2), el_ISO7 (ISO8859-7), ru_KOI8R (KOI8-R)
// and de_NOSET (no SET line, so ISO8859-1) are stored in their own set; zz_BOGUS (SET BOGUS) and
// se_ISO10 (ISO8859-10) name sets without a conversion. test/js/dictionary_charsets.test.js
// lists their words.

std::string Latin1ToUtf8(const std::string& latin1) {
  std::string utf8;
  for (const char c : latin1) {
    // Where char is signed, 0xE9 is negative and would pass the test below as ASCII.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      // ISO8859-1 bytes equal the first 256 code points, so two bytes are enough: 0xE9 has the top
      // bits 3 and the low bits 0x29, giving 0xC3 0xA9.
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

struct CharsetTextCase {
  std::string name;
  std::string language;
  WideString text;
  // Counted in UTF-16 units, however many bytes the dictionary's set needs.
  Spans spans;
  std::vector<std::string> added = {};  // UTF-8 words given to Add first
};

std::vector<CharsetTextCase> CharsetTextCases() {
  const WideChar eAcute = 0xE9;  // one byte in ISO8859-1, two in UTF-8
  const WideChar zhe = 0x436;    // one byte in KOI8-R, two in UTF-8
  const WideChar aOgonek = 0x105;  // not in ISO8859-1
  const WideString space(1, WideChar(' '));
  // In the first row "cafe" sits at 11 to 15 and is reported, while the accented form at 0 is
  // known. In the last two rows a character outside the set counts as one byte: with 254 e-acute
  // the word has 255 and is reported, with 255 it has 256 and is passed over.
  return {
      {"ISO8859-1 words", "fr_ISO1",
       Wide(u"caf\u00E9 na\u00EFve cafe Gr\u00F6\u00DFe Gr\u00F6sse \u00E9l\u00E8ve\0"s),
       {{11, 15}, {22, 28}}},
      {"ISO8859-1 case forms", "fr_ISO1", Wide(u"CAF\u00C9, Caf\u00E9s. CAFE\0"s), {{13, 17}}},
      {"ISO8859-2 words", "pl_ISO2",
       Wide(u"\u0179r\u00F3d\u0142o zrodlo \u0142\u00F3d\u017A \u017C\u00F3\u0142w.\0"s),
       {{7, 13}}},
      {"ISO8859-7 words", "el_ISO7",
       Wide(u"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03BD\u03B5\u03C1\u03BF "
            u"\u03BD\u03B5\u03C1\u03CC \u03AE\u03BB\u03B9\u03BF\u03C2."),
       {{9, 13}}},
      {"KOI8-R words", "ru_KOI8R",
       Wide(u"\u043C\u043E\u043B\u043E\u043A\u043E \u043C\u0430\u043B\u043E\u043A\u043E, "
            u"\u0451\u0436 \u0435\u0436\0"s),
       {{7, 13}, {18, 20}}},
      {"no SET line: ISO8859-1", "de_NOSET", Wide(u"Gr\u00F6\u00DFe Gr\u00F6sse m\u00FCde\0"s),
       {{6, 12}}},
      // Added first, yet never in the dictionary: the set cannot hold "a-ogonek" or "o-macron".
      {"ISO8859-1 cannot hold it", "fr_ISO1", Wide(u"\u0105b hell\u014D hello\0"s),
       {{0, 2}, {3, 8}}, {"\xC4\x85" "b", "hell\xC5\x8D"}},
      {"KOI8-R cannot hold it", "ru_KOI8R",
       Wide(u"\u0457\u0436\u0430\u043A \u0445\u043B\u0435\u0431\0"s), {{0, 4}},
       {"\xD1\x97\xD0\xB6\xD0\xB0\xD0\xBA"}},
      // The length limit counts the bytes of the dictionary's set.
      {"255 e-acute", "fr_ISO1", WideString(255, eAcute) + space, {{0, 255}}},
      {"256 e-acute", "fr_ISO1", WideString(256, eAcute) + space, {}},
      {"256 e-acute, then a word", "fr_ISO1", WideString(256, eAcute) + Wide(u" cafe\0"s),
       {{257, 261}}},
      {"255 zhe", "ru_KOI8R", WideString(255, zhe) + space, {{0, 255}}},
      {"256 zhe", "ru_KOI8R", WideString(256, zhe) + space, {}},
      {"a-ogonek and 254 e-acute", "fr_ISO1", WideChar(aOgonek) + WideString(254, eAcute) + space,
       {{0, 255}}},
      {"a-ogonek and 255 e-acute", "fr_ISO1", WideChar(aOgonek) + WideString(255, eAcute) + space,
       {}},
  };
}

TEST(HunspellBackendCharsets, FindMisspellingsJudgesWordsInTheSet) {
  for (const CharsetTextCase& c : CharsetTextCases()) {
    // A new backend for each row keeps added words from leaking into the next one.
    HunspellBackend backend;
    ASSERT_TRUE(backend.SetDictionary(c.language, kFixtures)) << c.name;
    for (const std::string& word : c.added) backend.Add(word);
    EXPECT_EQ(Find(backend, c.text, c.text.size()), c.spans) << c.name;
  }
}

TEST(HunspellBackendCharsets, DefaultTextCheckHandleJudgesWordsInTheSet) {
  for (const CharsetTextCase& c : CharsetTextCases()) {
    HunspellBackend backend;
    // The handle exists before the set is known, so it must pick up the conversion of the
    // dictionary loaded afterwards.
    std::unique_ptr<TextCheckHandle> handle = backend.CreateTextCheckHandle();
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(backend.SetDictionary(c.language, kFixtures)) << c.name;
    for (const std::string& word : c.added) backend.Add(word);
    EXPECT_EQ(Pairs(handle->CheckText(c.text.data(), c.text.size())), c.spans) << c.name;
  }
}

TEST(HunspellBackendCharsets, CorrectionsAreTheLibrarysInUtf8) {
  // The library's own list for the word in ISO8859-1, in its order, each brought to UTF-8.
  Hunspell reference((kFixtures + "/fr_ISO1.aff").c_str(), (kFixtures + "/fr_ISO1.dic").c_str());
  HunspellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("fr_ISO1", kFixtures));
  // The words are written in the dictionary's own bytes, because the library expects and returns
  // text in that set. The backend gets the same words in UTF-8 further down.
  const std::vector<std::string> misspellings = {"cafe", "caf\xE8", "naive", "Gr\xF6se",
                                                  "\xE9leve", "facade"};
  for (const std::string& latin1 : misspellings) {
    std::vector<std::string> expected;
    for (const std::string& suggestion : reference.suggest(latin1)) {
      expected.push_back(Latin1ToUtf8(suggestion));
    }
    EXPECT_FALSE(expected.empty()) << latin1;
    EXPECT_EQ(backend.GetCorrectionsForMisspelling(Latin1ToUtf8(latin1)), expected) << latin1;
  }
}

TEST(HunspellBackendCharsets, WordsAreConvertedOnlyUpToTheirFirstNul) {
  // After the NUL, "a-ogonek", which ISO8859-1 cannot hold: it never reaches the conversion.
  const std::string tail = "\0\xC4\x85"s;
  HunspellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("fr_ISO1", kFixtures));
  // If the conversion met the tail, the word could not be expressed in the set and would count as
  // misspelled.
  EXPECT_FALSE(backend.IsMisspelled(Latin1ToUtf8("caf\xE9") + tail));
  EXPECT_TRUE(backend.IsMisspelled("cafe" + tail));
  EXPECT_FALSE(backend.IsMisspelled(tail));
  ASSERT_FALSE(backend.GetCorrectionsForMisspelling("cafe").empty());
  EXPECT_EQ(backend.GetCorrectionsForMisspelling("cafe" + tail),
            backend.GetCorrectionsForMisspelling("cafe"));

  backend.Add(Latin1ToUtf8("cr\xEApe") + tail);
  EXPECT_FALSE(backend.IsMisspelled(Latin1ToUtf8("cr\xEApe")));
  backend.Remove(Latin1ToUtf8("na\xEFve") + tail);
  EXPECT_TRUE(backend.IsMisspelled(Latin1ToUtf8("na\xEFve")));
}

TEST(HunspellBackendCharsets, SetWithoutConversionLeavesNoDictionary) {
  const WideString text = Wide(u"helo wrld hello\0"s);
  for (const char* language : {"zz_BOGUS", "se_ISO10"}) {
    HunspellBackend backend;
    // en_US is loaded first, so that the failure has something to drop; with it still in place the
    // text would give {0, 4} and {5, 9}.
    ASSERT_TRUE(backend.SetDictionary("en_US", kFixtures));
    std::unique_ptr<TextCheckHandle> handle = backend.CreateTextCheckHandle();
    EXPECT_FALSE(backend.SetDictionary(language, kFixtures)) << language;
    EXPECT_FALSE(backend.IsMisspelled("helo")) << language;
    EXPECT_TRUE(Find(backend, text, text.size()).empty()) << language;
    EXPECT_TRUE(handle->CheckText(text.data(), text.size()).empty()) << language;
  }
}

// --- The system's en_US ----------------------------------------------------------------------

TEST(HunspellBackend, SystemEnglishDictionaryEndToEnd) {
  const std::string directory = LAUNCH_SYSTEM_DICTIONARY_DIR;
  ASSERT_TRUE(Readable(directory + "/en_US.dic"))
      << directory << "/en_US.dic is missing (Debian package hunspell-en-us)";
  HunspellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en-US", directory));
  EXPECT_FALSE(backend.IsMisspelled("receive"));
  EXPECT_FALSE(backend.IsMisspelled("don't"));
  EXPECT_TRUE(backend.IsMisspelled("recieve"));

  // The library's own list, in its order.
  Hunspell reference((directory + "/en_US.aff").c_str(), (directory + "/en_US.dic").c_str());
  const std::vector<std::string> corrections = backend.GetCorrectionsForMisspelling("recieve");
  ASSERT_FALSE(corrections.empty());
  EXPECT_EQ(corrections.front(), "receive");
  EXPECT_EQ(corrections, reference.suggest("recieve"));

  const WideString text = Wide(u"I recieve the letter, don't I?\0"s);
  // "recieve" starts at 2 and has seven letters. The last word counts as ended by the question
  // mark, and "don't" passes as one word.
  EXPECT_EQ(Find(backend, text, text.size()), (Spans{{2, 9}}));

  backend.Add("Zyxwvut");
  EXPECT_FALSE(backend.IsMisspelled("Zyxwvut"));
  backend.Remove("receive");
  EXPECT_TRUE(backend.IsMisspelled("receive"));
}

}  // namespace

// Backends of several threads (Workers) make and drop dictionaries at once; the library's shared
// case table must survive that (the sanitized and valgrind runs of this test see a lost or
// doubly freed table).
TEST(HunspellBackendThreads, DictionariesComeAndGoOnSeveralThreads) {
  std::vector<std::thread> threads;
  // Declared outside the threads and captured by reference, which holds because they are joined
  // before the test returns.
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&wrong] {
      for (int i = 0; i < 50; ++i) {
        // The backend dies at the end of each round, so dictionaries are freed on one thread while
        // others are loading: 8 threads with 50 rounds make 400 loads.
        HunspellBackend backend;
        // The conditions stop at the first that fails, so a round adds at most one. The load has
        // to come first, as the word checks mean nothing without it.
        if (!backend.SetDictionary("en_US", kFixtures) || !backend.IsMisspelled("helo") ||
            backend.IsMisspelled("hello")) {
          ++wrong;
        }
      }
    });
  }
  // The count is final only after the joins; read earlier it could miss late failures.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}
