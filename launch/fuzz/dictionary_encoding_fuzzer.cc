// DictionaryEncoding on arbitrary input. The first byte picks one of the 8-bit sets; the rest
// is taken three ways: as bytes of that set, as UTF-8 text, and two bytes at a time
// (little-endian) as the UTF-16 word of a text check.
//
// - Bytes of the set either fail (a byte the set leaves undefined) or give valid UTF-8, of at
//   most three bytes each, that converts back to the same bytes.
// - UTF-8 text converts into the set only when it is well-formed, into no more bytes than it
//   has, and then converts back to the same text.
// - A UTF-16 word is written into a 256-byte buffer exactly when its UTF-8 form converts into
//   the set in at most 255 bytes, and the buffer then holds that conversion. A shorter word that
//   does not convert (an unpaired surrogate does not) is unrepresentable; a longer one may be
//   either that or too long.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "spellchecker/dictionary_encoding.h"
#include "spellchecker/utf_conversion.h"

namespace {

using platform::WideChar;
using platform::WideString;
using WordForm = DictionaryEncoding::WordForm;

const char* const kSets[] = {
    "ISO8859-1", "ISO8859-2", "ISO8859-3",  "ISO8859-4",  "ISO8859-5",        "ISO8859-6",
    "ISO8859-7", "ISO8859-8", "ISO8859-9",  "ISO8859-13", "ISO8859-15",       "KOI8-R",
    "KOI8-U",    "cp1251",    "TIS620-2533",
};

// Whether text without a NUL is well-formed UTF-8: the trip through UTF-16 changes it otherwise.
bool WellFormed(const std::string& text) { return Utf16ToUtf8(Utf8ToUtf16(text)) == text; }

void CheckBytes(const DictionaryEncoding& set, const std::string& bytes) {
  std::string utf8;
  if (!set.ToUtf8(bytes, utf8)) return;
  FUZZ_CHECK(utf8.size() <= 3 * bytes.size(), "%zu bytes gave %zu", bytes.size(), utf8.size());
  FUZZ_CHECK(WellFormed(utf8.substr(0, utf8.find('\0'))), "%zu bytes gave malformed UTF-8",
             bytes.size());
  std::string back;
  FUZZ_CHECK(set.FromUtf8(utf8.data(), utf8.size(), back), "the UTF-8 of %zu bytes went nowhere",
             bytes.size());
  FUZZ_CHECK(back == bytes, "%zu bytes came back as %zu others", bytes.size(), back.size());
}

void CheckText(const DictionaryEncoding& set, const std::string& text) {
  std::string bytes;
  if (!set.FromUtf8(text.data(), text.size(), bytes)) return;
  FUZZ_CHECK(WellFormed(text.substr(0, text.find('\0'))),
             "malformed UTF-8 of %zu bytes was converted", text.size());
  FUZZ_CHECK(bytes.size() <= text.size(), "%zu bytes of text gave %zu", text.size(), bytes.size());
  std::string back;
  FUZZ_CHECK(set.ToUtf8(bytes, back), "the conversion of %zu bytes of text does not decode",
             text.size());
  FUZZ_CHECK(back == text, "%zu bytes of text came back as %zu others", text.size(), back.size());
}

void CheckWord(const DictionaryEncoding& set, const WideString& word) {
  // A NUL ends a word of the text check before it reaches the encoder.
  if (word.find(WideChar(0)) != WideString::npos) return;
  char buffer[256];
  const WordForm form =
      set.Encode(buffer, sizeof buffer, word.data(), static_cast<std::int32_t>(word.size()));
  // The same word by the other road: UTF-16 to UTF-8 (an unpaired surrogate becomes U+FFFD,
  // which no 8-bit set holds), then into the set.
  const std::string utf8 = Utf16ToUtf8(word);
  std::string bytes;
  const bool converts = set.FromUtf8(utf8.data(), utf8.size(), bytes);
  switch (form) {
    case WordForm::kWritten:
      FUZZ_CHECK(converts, "a word of %zu units was written but does not convert", word.size());
      FUZZ_CHECK(std::string(buffer) == bytes, "a word of %zu units was written otherwise",
                 word.size());
      break;
    case WordForm::kTooLong:
      FUZZ_CHECK(converts ? bytes.size() > 255 : word.size() > 255,
                 "a word of %zu units (%zu bytes) was too long", word.size(), bytes.size());
      break;
    case WordForm::kUnrepresentable:
      FUZZ_CHECK(!converts, "a word of %zu units that converts was refused", word.size());
      break;
  }
  if (converts && bytes.size() <= 255) {
    FUZZ_CHECK(form == WordForm::kWritten, "a word of %zu bytes was not written", bytes.size());
  }
  if (!converts && word.size() <= 255) {
    FUZZ_CHECK(form == WordForm::kUnrepresentable, "a short word that does not convert was %s",
               form == WordForm::kWritten ? "written" : "too long");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::optional<DictionaryEncoding> set =
      DictionaryEncoding::ForSet(kSets[data[0] % (sizeof kSets / sizeof kSets[0])]);
  FUZZ_CHECK(set.has_value(), "set %u has no conversion", data[0]);
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckBytes(*set, rest);
  CheckText(*set, rest);
  WideString word(rest.size() / 2, WideChar(0));
  for (std::size_t i = 0; i < word.size(); ++i) {
    word[i] = static_cast<WideChar>(static_cast<unsigned char>(rest[2 * i]) |
                                    (static_cast<unsigned char>(rest[2 * i + 1]) << 8));
  }
  CheckWord(*set, word);
  return 0;
}
