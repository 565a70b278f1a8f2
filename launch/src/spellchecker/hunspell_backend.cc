#include "spellchecker/hunspell_backend.h"

#include <hunspell.hxx>

#include <array>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// One NUL-terminated UTF-8 word: at most 255 bytes of text and the NUL.
constexpr std::int32_t kWordBufferSize = 256;

constexpr std::uint64_t kMaxEncodeCount =
    static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

// --- Character classes -------------------------------------------------------------------------

enum CharClass : unsigned char { kLetter = 1, kPunctuation = 2, kWhiteSpace = 4 };

struct ClassRange {
  unsigned first;
  unsigned last;
  unsigned char classes;
};

// Below U+0100 the classes are fixed, whatever the locale. U+00AA, U+00B5 and U+00BA are letters
// and punctuation at once.
constexpr ClassRange kLatin1Ranges[] = {
    {0x41, 0x5A, kLetter},      {0x61, 0x7A, kLetter},      {0xAA, 0xAA, kLetter},
    {0xB5, 0xB5, kLetter},      {0xBA, 0xBA, kLetter},      {0xC0, 0xD6, kLetter},
    {0xD8, 0xF6, kLetter},      {0xF8, 0xFF, kLetter},      {0x21, 0x2F, kPunctuation},
    {0x3A, 0x40, kPunctuation}, {0x5B, 0x60, kPunctuation}, {0x7B, 0x7E, kPunctuation},
    {0xA1, 0xBF, kPunctuation}, {0xD7, 0xD7, kPunctuation}, {0xF7, 0xF7, kPunctuation},
    {0x09, 0x0D, kWhiteSpace},  {0x20, 0x20, kWhiteSpace},  {0x85, 0x85, kWhiteSpace},
    {0xA0, 0xA0, kWhiteSpace},
};

constexpr std::array<unsigned char, 0x100> MakeLatin1Classes() {
  std::array<unsigned char, 0x100> table{};
  for (const ClassRange& range : kLatin1Ranges) {
    for (unsigned c = range.first; c <= range.last; ++c) {
      table[c] = static_cast<unsigned char>(table[c] | range.classes);
    }
  }
  return table;
}

constexpr std::array<unsigned char, 0x100> kLatin1Classes = MakeLatin1Classes();

// Each code unit by itself; the halves of a surrogate pair are never combined. From U+0100 the
// system's character type decides; U+FFFF has no class.
unsigned char Classify(platform::WideChar unit) {
  const auto value = static_cast<std::uint32_t>(unit);
  if (value < 0x100) return kLatin1Classes[value];
  if (value == 0xFFFF) return 0;
  WORD type = 0;
  if (!GetStringTypeW(CT_CTYPE1, &unit, 1, &type)) return 0;
  unsigned char classes = 0;
  if (type & (C1_ALPHA | C1_UPPER | C1_LOWER)) classes |= kLetter;
  if (type & C1_PUNCT) classes |= kPunctuation;
  if (type & C1_SPACE) classes |= kWhiteSpace;
  return classes;
}

// --- Words toward the library -----------------------------------------------------------------

// False when the language holds "/", "\" or ":" (its files would lie outside the directory) or
// either argument holds a NUL (the path would end before its extension).
bool NamesFileInDirectory(const std::string& language, const std::string& directory) {
  return language.find_first_of(std::string("/\\:\0", 4)) == std::string::npos &&
         directory.find('\0') == std::string::npos;
}

// Hunspell keeps one process-wide case table with a plain reference count, taken when a
// dictionary is made and given back when it is deleted. Backends of several Workers may do that
// on several threads at once, so making and deleting dictionaries share one lock.
std::mutex& DictionaryLifetimeMutex() {
  static std::mutex mutex;
  return mutex;
}

void DropDictionary(std::unique_ptr<Hunspell>& dictionary) {
  const std::lock_guard<std::mutex> lock(DictionaryLifetimeMutex());
  dictionary.reset();
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool Utf16ToUtf8Encoder::Encode(char* buffer, std::int32_t size, const platform::WideChar* source,
                                std::int32_t count) {
  // A buffer of one byte holds only the NUL, one of none nothing at all. The conversion gets a
  // capacity of at least one byte: with 0 it would measure the text instead of writing it.
  if (size <= 0) return true;
  int written = 0;
  if (size > 1) {
    written = WideCharToMultiByte(CP_UTF8, 0, source, count, buffer, size - 1, nullptr, nullptr);
    if (written < 0 || written >= size) written = 0;
  }
  buffer[written] = '\0';
  return true;
}

DictionaryPaths MakeDictionaryPaths(const std::string& language, const std::string& directory) {
  std::string name = language;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  const std::string stem = directory + "/" + name;
  return {stem + ".aff", stem + ".dic"};
}

HunspellBackend::HunspellBackend() = default;

HunspellBackend::~HunspellBackend() {
  DropDictionary(dictionary);
}

bool HunspellBackend::SetDictionary(const std::string& language, const std::string& directory) {
  DropDictionary(dictionary);
  if (!NamesFileInDirectory(language, directory)) return false;
  const DictionaryPaths paths = MakeDictionaryPaths(language, directory);
  {
    // Only the dictionary file is tested; the library copes with the affix file itself.
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(paths.dictionary.c_str(), "r"));
    if (!file) return false;
  }
  std::unique_ptr<Hunspell> loaded;
  {
    const std::lock_guard<std::mutex> lock(DictionaryLifetimeMutex());
    loaded = std::make_unique<Hunspell>(paths.affix.c_str(), paths.dictionary.c_str(), nullptr);
  }
  // The set as the library read it: the affix file's SET, or its default.
  const std::optional<DictionaryEncoding> set =
      DictionaryEncoding::ForSet(loaded->get_dict_encoding());
  if (!set) {
    DropDictionary(loaded);
    return false;
  }
  encoding = *set;
  dictionary = std::move(loaded);
  return true;
}

// The library's string calls take the whole string; a word reaches it only up to its first NUL,
// as a C string would.
const std::string* HunspellBackend::InDictionarySet(const std::string& word,
                                                    std::string& scratch) const {
  const std::size_t nul = word.find('\0');
  if (encoding.IsUtf8() && nul == std::string::npos) return &word;
  const std::size_t length = nul == std::string::npos ? word.size() : nul;
  return encoding.FromUtf8(word.data(), length, scratch) ? &scratch : nullptr;
}

std::vector<std::string> HunspellBackend::GetAvailableDictionaries(const std::string&) {
  return {};
}

std::vector<std::string> HunspellBackend::GetCorrectionsForMisspelling(const std::string& word) {
  if (!dictionary) return {};
  std::string scratch;
  const std::string* bytes = InDictionarySet(word, scratch);
  if (bytes == nullptr) return {};
  std::vector<std::string> suggestions = dictionary->suggest(*bytes);
  if (encoding.IsUtf8()) return suggestions;
  // A suggestion with a byte that the set leaves undefined has no text to show: it is dropped.
  std::vector<std::string> converted;
  converted.reserve(suggestions.size());
  for (const std::string& suggestion : suggestions) {
    std::string text;
    if (encoding.ToUtf8(suggestion, text)) converted.push_back(std::move(text));
  }
  return converted;
}

bool HunspellBackend::IsMisspelled(const std::string& word) {
  if (!dictionary) return false;
  std::string scratch;
  const std::string* bytes = InDictionarySet(word, scratch);
  return bytes == nullptr || !dictionary->spell(*bytes);
}

bool HunspellBackend::IsHunspell() {
  return true;
}

std::vector<MisspellingSpan> HunspellBackend::FindMisspellings(const platform::WideChar* text,
                                                               std::uint64_t length) {
  std::vector<MisspellingSpan> spans;
  if (!dictionary) return spans;

  // The word buffer of this call, and the word as the library's string call takes it. Its room
  // is reserved once, so that no word allocates.
  char buffer[kWordBufferSize] = {};
  std::string word;
  word.reserve(kWordBufferSize - 1);

  // Judges the word of units [start, end). A word too long for a 32-bit count is never encoded:
  // it stays the empty string, which the library judges correct. So does a word whose form in
  // the dictionary's set does not fit the buffer; one that the set cannot hold is misspelled.
  auto endWord = [&](std::uint64_t start, std::uint64_t end) {
    const std::uint64_t count = end - start;
    if (count > kMaxEncodeCount) return;
    const platform::WideChar* source = text + static_cast<std::size_t>(start);
    const auto units = static_cast<std::int32_t>(count);
    if (encoding.IsUtf8()) {
      if (!encoder.Encode(buffer, kWordBufferSize, source, units)) return;
    } else {
      switch (encoding.Encode(buffer, kWordBufferSize, source, units)) {
        case DictionaryEncoding::WordForm::kWritten:
          break;
        case DictionaryEncoding::WordForm::kTooLong:
          return;
        case DictionaryEncoding::WordForm::kUnrepresentable:
          spans.push_back({start, end});
          return;
      }
    }
    word.assign(buffer);
    if (!dictionary->spell(word)) spans.push_back({start, end});
  };

  enum class State { BetweenWords, InWord, NonWord };
  State state = State::BetweenWords;
  std::uint64_t start = 0;
  for (std::uint64_t i = 0; i < length; ++i) {
    const platform::WideChar c = text[static_cast<std::size_t>(i)];
    const unsigned char classes = Classify(c);
    switch (state) {
      case State::BetweenWords:
        if (classes & kLetter) {
          start = i;
          state = State::InWord;
        } else if (!(classes & (kPunctuation | kWhiteSpace))) {
          state = State::NonWord;
        }
        break;
      case State::InWord:
        if (c == 0x27 && i + 1 < length &&
            (Classify(text[static_cast<std::size_t>(i + 1)]) & kLetter)) {
          ++i;  // the apostrophe and the letter after it join the word
        } else if (c == 0 || (classes & (kPunctuation | kWhiteSpace))) {
          endWord(start, i);
          state = State::BetweenWords;
        } else if (!(classes & kLetter)) {
          state = State::NonWord;  // the open word is dropped untested
        }
        break;
      case State::NonWord:
        if (classes & (kPunctuation | kWhiteSpace)) state = State::BetweenWords;
        break;
    }
  }
  return spans;
}

void HunspellBackend::Add(const std::string& word) {
  if (!dictionary) return;
  std::string scratch;
  if (const std::string* bytes = InDictionarySet(word, scratch)) dictionary->add(*bytes);
}

void HunspellBackend::Remove(const std::string& word) {
  if (!dictionary) return;
  std::string scratch;
  if (const std::string* bytes = InDictionarySet(word, scratch)) dictionary->remove(*bytes);
}
