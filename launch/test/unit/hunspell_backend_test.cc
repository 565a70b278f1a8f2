/*
 * Drives the Hunspell backend with small fixture dictionaries, and once with the system's en_US,
 * and compares its answers with words and spans worked out beforehand. UTF-16 text goes through
 * Wide into Find, which returns the spans as pairs that can be compared. One table of texts serves
 * both the backend and its text-check handle, so the two are held to the same splitting rules.
 * Tests load their own backends and leave the fixture files unwritten, so words added or removed
 * in one do not reach another. Dictionaries that a test plants go into a temporary directory.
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

// Copies unit by unit without converting, so embedded NULs and lone surrogates reach the backend
// as written.
WideString Wide(const std::u16string& text) {
  return WideString(text.begin(), text.end());
}

// std::pair brings the equality that EXPECT_EQ needs, and a failed comparison prints the offsets.
Spans Pairs(const std::vector<MisspellingSpan>& spans) {
  Spans pairs;
  for (const MisspellingSpan& span : spans) pairs.emplace_back(span.start, span.end);
  return pairs;
}

// The units past `length` stay in place, so that a check which reads them gives another answer.
Spans Find(SpellBackend& backend, const WideString& text, std::uint64_t length) {
  return Pairs(backend.FindMisspellings(text.data(), length));
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parent directory must exist, and an existing file is replaced. The flush comes before the
// state is read, because a failed write may show only when the buffer goes out.
bool WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  return static_cast<bool>(out.flush());
}

bool Readable(const std::string& path) {
  std::ifstream in(path);
  return in.is_open();
}

// Gives the name that a C string call would open: "secret\0.aff" becomes "secret". Without a NUL,
// find returns npos and substr keeps the whole text.
std::string CutAtNul(const std::string& text) {
  return text.substr(0, text.find('\0'));
}

// A directory for one test, removed with its contents at the end of the scope, also when an ASSERT
// leaves the test early.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("launch-hunspell-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    fs::remove_all(path_, ignored);
  }
  std::string Path(const std::string& name = "") const {
    // Forward slashes on every platform let tests append "/name" by plain concatenation. An empty
    // name gives the directory itself, without the trailing slash that joining an empty path would
    // add.
    return name.empty() ? path_.generic_string() : (path_ / name).generic_string();
  }

 private:
  fs::path path_;
};

// The current directory belongs to the whole process, so no other thread may depend on relative
// paths while one of these lives. The old directory is saved before the change and comes back at
// the end of the scope.
class ScopedCurrentDir {
 public:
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
  EXPECT_FALSE(backend.IsMisspelled("helo"));
  EXPECT_TRUE(backend.GetCorrectionsForMisspelling("helo").empty());
  // The text is not read at all.
  EXPECT_TRUE(backend.FindMisspellings(nullptr, 1000).empty());
  // Without a dictionary both calls must be accepted and have no effect; the word added here is
  // not reported afterwards, but neither is any other.
  backend.Add("helo");
  backend.Remove("hello");
  EXPECT_FALSE(backend.IsMisspelled("helo"));
  // The fixture directory does hold dictionaries, yet the list stays empty: this backend does not
  // search the directory.
  EXPECT_TRUE(backend.GetAvailableDictionaries(kFixtures).empty());
}

// --- SetDictionary ---------------------------------------------------------------------------

TEST(HunspellBackend, BuildsPathsByPlainConcatenation) {
  struct Case {
    std::string language, directory, affix, dictionary;
  };
  // Hyphens turn into underscores wherever they stand, and the rest is kept as given: letter case,
  // spaces, even an empty language. The slash is added without looking at the directory, so
  // "dicts/" gives "dicts//en_US.aff" and an empty directory gives "/en_US.aff".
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
    // The word list reaches "hellos" only through the affix file's "s" rule, so accepting it
    // proves that both files were found.
    EXPECT_FALSE(backend.IsMisspelled("hellos")) << language << ": affix rule not loaded";
    EXPECT_TRUE(backend.IsMisspelled("helo")) << language;
  }
  HunspellBackend backend;
  // Two hyphens: replacing just the first would look for "en_US-x" and fail.
  ASSERT_TRUE(backend.SetDictionary("en-US-x", kFixtures));
  EXPECT_FALSE(backend.IsMisspelled("xylo"));
  EXPECT_TRUE(backend.IsMisspelled("hello"));
}

TEST(HunspellBackend, DirectoryIsJoinedWithOneSlash) {
  HunspellBackend backend;
  EXPECT_TRUE(backend.SetDictionary("en_US", kFixtures + "/"));
  EXPECT_TRUE(backend.IsMisspelled("helo"));

  // An empty directory names files at the root, not in the current directory.
  ScopedCurrentDir inFixtures(kFixtures);
  // Shows that the relative name would open from here, so the refusal below cannot come from a
  // missing fixture.
  ASSERT_TRUE(Readable("en_US.dic"));
  EXPECT_FALSE(backend.SetDictionary("en_US", ""));
  // The first load in this test succeeded, so this also shows that the failed call dropped that
  // dictionary.
  EXPECT_FALSE(backend.IsMisspelled("helo"));
}

TEST(HunspellBackend, FailedSetDictionaryLeavesNoDictionary) {
  HunspellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en_US", kFixtures));
  ASSERT_TRUE(backend.IsMisspelled("helo"));

  // The earlier dictionary must not stay active under a language that failed to load; each query
  // falls back to its answer for no dictionary.
  EXPECT_FALSE(backend.SetDictionary("fr_FR", kFixtures));
  EXPECT_FALSE(backend.IsMisspelled("helo"));
  EXPECT_TRUE(backend.GetCorrectionsForMisspelling("helo").empty());
  // The counted NUL closes the last word, so a dictionary still loaded would report two spans
  // here.
  const WideString text = Wide(u"helo wrld\0"s);
  EXPECT_TRUE(Find(backend, text, text.size()).empty());

  // A known language in a missing directory fails too, this time starting from a backend that
  // already has no dictionary.
  EXPECT_FALSE(backend.SetDictionary("en_US", kFixtures + "/missing"));
  EXPECT_FALSE(backend.IsMisspelled("helo"));
}

TEST(HunspellBackend, DictionaryWithoutAffixFileLoads) {
  // The test means something only while this fixture has no affix file, so one added later stops
  // it here.
  ASSERT_FALSE(Readable(kFixtures + "/solo.aff"));
  HunspellBackend backend;
  EXPECT_TRUE(backend.SetDictionary("solo", kFixtures));
  EXPECT_FALSE(backend.IsMisspelled("hello"));
  EXPECT_TRUE(backend.IsMisspelled("hellos"));  // no affix rules
}

TEST(HunspellBackend, EachSetDictionaryStartsFromTheFiles) {
  HunspellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en_US", kFixtures));
  backend.Add("helo");
  backend.Remove("world");
  EXPECT_FALSE(backend.IsMisspelled("helo"));
  EXPECT_TRUE(backend.IsMisspelled("world"));

  // The hyphen form names the same files as before. They must be read again, since Add and Remove
  // changed only the dictionary in memory.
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
  // A sibling of dicts, so that "../outside/en_US" joined to dicts leads to an existing directory.
  fs::create_directories(temp.Path("outside"));
  const std::string affix = ReadFile(kFixtures + "/en_US.aff");
  // A .dic file starts with its entry count, here 2, followed by the words. None of them is in the
  // en_US fixture, so an answer tells which dictionary is loaded.
  const std::string planted = "2\nalpha\nbeta\n";
  ASSERT_TRUE(WriteFile(dicts + "/en_US.aff", affix));
  ASSERT_TRUE(WriteFile(dicts + "/en_US.dic", ReadFile(kFixtures + "/en_US.dic")));

  struct Case {
    const char* name;
    std::string language;
    std::string directory;
  };
  // The slash case joins to dicts/../outside/en_US.dic, outside the directory. In the NUL cases
  // the extension lies behind the NUL, so a C string call would open dicts/secret for both files.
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
    const std::string affixAt = CutAtNul(paths.affix);
    const std::string dictionaryAt = CutAtNul(paths.dictionary);
    // With a NUL in the name both paths are cut to the same file. The affix text is then left out,
    // and the file holds the planted word list.
    if (affixAt != dictionaryAt) {
      ASSERT_TRUE(WriteFile(affixAt, affix)) << c.name;
    }
    ASSERT_TRUE(WriteFile(dictionaryAt, planted)) << c.name;
    ASSERT_TRUE(Readable(dictionaryAt)) << c.name;

    HunspellBackend backend;
    // A good dictionary is loaded first, so the check below also shows that a refusal leaves none
    // behind.
    ASSERT_TRUE(backend.SetDictionary("en_US", dicts));
    EXPECT_FALSE(backend.SetDictionary(c.language, c.directory)) << c.name;
    // No dictionary in this test contains "zzzz", so "not misspelled" can only mean that nothing
    // is loaded.
    EXPECT_FALSE(backend.IsMisspelled("zzzz")) << c.name << ": a dictionary is loaded";
  }

  // Other tags, however unusual, keep the plain behaviour.
  const std::vector<Case> safe = {
      {"script and region", "sr-Latn-RS", dicts},
      {"digits", "de_DE_1901", dicts},
      {"dots", "..en", dicts},
  };
  for (const Case& c : safe) {
    const DictionaryPaths paths = MakeDictionaryPaths(c.language, c.directory);
    ASSERT_TRUE(WriteFile(paths.affix, affix)) << c.name;
    ASSERT_TRUE(WriteFile(paths.dictionary, planted)) << c.name;
    HunspellBackend backend;
    EXPECT_TRUE(backend.SetDictionary(c.language, c.directory)) << c.name;
    EXPECT_FALSE(backend.IsMisspelled("alpha")) << c.name;
    // "hello" is missing from the planted list, so this rules out that en_US was loaded instead.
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
  ASSERT_FALSE(corrections.empty());
  EXPECT_EQ(corrections.front(), "hello");
  // A word with nothing similar in the dictionary gives an empty list, as a missing dictionary
  // does.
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
  EXPECT_FALSE(backend.IsMisspelled("hello" + tail));
  EXPECT_TRUE(backend.IsMisspelled("helo" + tail));
  // The tail begins with the NUL, so the word is empty, and an empty word counts as correct.
  EXPECT_FALSE(backend.IsMisspelled(tail));
  EXPECT_EQ(backend.GetCorrectionsForMisspelling("helo" + tail),
            backend.GetCorrectionsForMisspelling("helo"));
  // Keeps the comparison above from passing on two empty lists.
  ASSERT_FALSE(backend.GetCorrectionsForMisspelling("helo").empty());

  // The long tail goes in with the word, but the effect is looked up without it: the library must
  // have received just "wrld", and "well" for Remove.
  backend.Add("wrld" + tail);
  EXPECT_FALSE(backend.IsMisspelled("wrld"));
  backend.Remove("well" + tail);
  EXPECT_TRUE(backend.IsMisspelled("well"));
}

// --- The word encoder --------------------------------------------------------------------------

struct EncodeCase {
  std::string name;
  // The buffer's capacity in bytes, with the terminating NUL included.
  std::int32_t size;
  std::u16string source;
  std::string expected;  // the NUL-terminated text in the buffer; nothing when size is 0
};

TEST(Utf16ToUtf8Encoder, WritesOnlyInsideTheBuffer) {
  // Text that does not fit is dropped whole, not cut: "abc" needs 3 bytes and a NUL, so size 4
  // holds it and size 3 gives an empty string, not "ab". U+00E9 takes 2 bytes and needs size 3;
  // U+FFFD takes 3 and needs size 4.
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
  constexpr std::size_t kGuard = 16;
  // One encoder serves all the cases in turn, so state left by one must not change the next.
  Utf16ToUtf8Encoder encoder;
  for (const EncodeCase& c : cases) {
    // The bytes past `size` must stay as they were: a write there shows in every build.
    const auto size = static_cast<std::size_t>(c.size);
    // The guard also keeps the buffer pointer valid for size 0.
    std::vector<char> memory(size + kGuard, kUntouched);
    const WideString source = Wide(c.source);
    // Success is expected even where the text does not fit, so a caller learns that only from the
    // empty result.
    EXPECT_TRUE(encoder.Encode(memory.data(), c.size, source.data(),
                               static_cast<std::int32_t>(source.size())))
        << c.name;
    if (size > 0) {
      const std::string text(memory.begin(), std::find(memory.begin(), memory.end(), '\0'));
      EXPECT_EQ(text, c.expected) << c.name;
      // If no NUL was written, the search above runs through the guard, the text comes out at
      // least `size` long and this check fails.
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
  // Cases that give no length keep kWholeText, which LengthOf replaces with the text's full size.
  // Zero could not serve as the marker, because one case checks a real length of 0.
  std::uint64_t length = kWholeText;
};

std::vector<TextCase> TextCases() {
  // One UTF-16 unit but two UTF-8 bytes, which shows that the word limit counts bytes: 127 of them
  // make 254 bytes and are reported, 128 make 256 and are passed over.
  const WideChar eAcute = 0xE9;
  // Offsets count UTF-16 units, and a word is reported only once a unit after it ends it. "helo
  // wrld" has 9 units and yields just {0, 4}; a counted NUL as the tenth adds {5, 9}. A digit or
  // control character touching a word drops that word: "helo2 wrld." yields only {6, 10}. In
  // "helo'x " with length 5 the apostrophe is the last unit, so the "x" behind it must not be read
  // as its continuation. A surrogate pair takes two units, which puts "wrld" at 7 after "helo",
  // the pair and a space.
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
    // The unit that ends the first word is used up as its terminator: "wrld" covers 0 to 4, the
    // unit stands at 4, and the second word starts at 5.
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
  // With "don't" gone from the dictionary, the single span {0, 5} proves that the apostrophe
  // stayed inside one word.
  backend.Remove("don't");
  EXPECT_EQ(Find(backend, text, text.size()), (Spans{{0, 5}}));
}

TEST(TextCheckHandle, DefaultAnswersWhatFindMisspellingsAnswers) {
  HunspellBackend backend;
  const WideString text = Wide(u"helo wrld\0"s);
  // Made before a dictionary is loaded, and declared after the backend so that it is destroyed
  // first.
  std::unique_ptr<TextCheckHandle> handle = backend.CreateTextCheckHandle();
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(handle->CheckText(text.data(), text.size()).empty());

  ASSERT_TRUE(backend.SetDictionary("en_US", kFixtures));
  for (const TextCase& c : TextCases()) {
    const std::uint64_t length = LengthOf(c);
    // Compared with the backend's own answer instead of the table's spans, so a splitting error
    // fails the other test and this one fails only when the two differ.
    EXPECT_EQ(Pairs(handle->CheckText(c.text.data(), length)),
              Pairs(backend.FindMisspellings(c.text.data(), length)))
        << c.name;
  }
  backend.Add("helo");  // the handle sees the backend's current state
  // "helo" is known now, which leaves "wrld" at 5 to 9, ended by the counted NUL.
  EXPECT_EQ(Pairs(handle->CheckText(text.data(), text.size())), (Spans{{5, 9}}));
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
  // "I" and the space take offsets 0 and 1, so the seven letters of "recieve" run from 2 to 9. The
  // correct words, "don't" among them, add no span.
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
  // Threads only count their failures here, and the one expectation runs after they have joined.
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&wrong] {
      for (int i = 0; i < 50; ++i) {
        // Built and destroyed in every round, 400 times over the 8 threads, so that loading in one
        // thread overlaps with release in another.
        HunspellBackend backend;
        if (!backend.SetDictionary("en_US", kFixtures) || !backend.IsMisspelled("helo") ||
            backend.IsMisspelled("hello")) {
          ++wrong;
        }
      }
    });
  }
  // Joining comes before the count is read, and before `wrong`, which the threads hold by
  // reference, goes out of scope.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}
