#include "spellchecker/dictionary_encoding.h"

#include <limits>
#include <memory>

namespace {

using platform::WideChar;

constexpr std::size_t kMaxCount = static_cast<std::size_t>(std::numeric_limits<int>::max());

// Hunspell's 8-bit sets and the code pages that hold them, all of one byte per character.
// Hunspell also knows ISO8859-10 and ISO8859-14, for which Windows has no code page, and
// ISCII-DEVANAGARI, whose Windows code page (57002) takes none of the flags that refuse
// substitutes: dictionaries in those are refused, as are those in sets Hunspell does not know.
struct SetCodePage {
  const char* name;
  UINT codePage;
};
constexpr SetCodePage kSets[] = {
    {"ISO8859-1", 28591},         {"ISO8859-2", 28592},  {"ISO8859-3", 28593},
    {"ISO8859-4", 28594},         {"ISO8859-5", 28595},  {"ISO8859-6", 28596},
    {"ISO8859-7", 28597},         {"ISO8859-8", 28598},  {"ISO8859-9", 28599},
    {"ISO8859-13", 28603},        {"ISO8859-15", 28605}, {"KOI8-R", 20866},
    {"KOI8-U", 21866},            {"microsoft-cp1251", 1251}, {"cp1251", 1251},
    {"TIS620-2533", 874},
};

// The letters and digits of a set name, in upper case: Hunspell ignores everything else, and
// case, when it looks up an 8-bit set.
std::string Folded(const std::string& name) {
  std::string folded;
  for (const char c : name) {
    if (c >= 'a' && c <= 'z') {
      folded += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      folded += c;
    }
  }
  return folded;
}

}  // namespace

std::optional<DictionaryEncoding> DictionaryEncoding::ForSet(const std::string& set) {
  // Hunspell takes a dictionary for UTF-8 only under this exact name.
  if (set == "UTF-8") return DictionaryEncoding();
  const std::string folded = Folded(set);
  for (const SetCodePage& known : kSets) {
    if (folded == Folded(known.name)) {
      if (!IsValidCodePage(known.codePage)) return std::nullopt;
      return DictionaryEncoding(known.codePage);
    }
  }
  return std::nullopt;
}

bool DictionaryEncoding::FromUtf8(const char* text, std::size_t length, std::string& out) const {
  if (IsUtf8()) {
    out.assign(text, length);
    return true;
  }
  out.clear();
  if (length == 0) return true;
  if (length > kMaxCount) return false;
  // One UTF-8 byte gives at most one UTF-16 unit, and one unit at most one byte of the set.
  constexpr std::size_t kSmall = 64;
  WideChar small[kSmall];
  std::unique_ptr<WideChar[]> large;
  WideChar* wide = small;
  if (length > kSmall) {
    large.reset(new WideChar[length]);
    wide = large.get();
  }
  const int count = static_cast<int>(length);
  const int units = MultiByteToWideChar(CP_UTF8, 0, text, count, wide, count);
  if (units <= 0) return false;
  out.resize(static_cast<std::size_t>(units));
  BOOL substituted = FALSE;
  const int written = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, units, &out[0],
                                          units, nullptr, &substituted);
  if (written <= 0 || substituted) return false;
  out.resize(static_cast<std::size_t>(written));
  return true;
}

bool DictionaryEncoding::ToUtf8(const std::string& text, std::string& out) const {
  if (IsUtf8()) {
    out = text;
    return true;
  }
  out.clear();
  if (text.empty()) return true;
  if (text.size() > kMaxCount / 3) return false;
  // One byte of the set gives one UTF-16 unit, and one unit at most three UTF-8 bytes.
  const int count = static_cast<int>(text.size());
  std::unique_ptr<WideChar[]> wide(new WideChar[text.size()]);
  const int units =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), count, wide.get(), count);
  if (units <= 0) return false;
  out.resize(3 * static_cast<std::size_t>(units));
  const int written = WideCharToMultiByte(CP_UTF8, 0, wide.get(), units, &out[0], 3 * units,
                                          nullptr, nullptr);
  if (written <= 0) return false;
  out.resize(static_cast<std::size_t>(written));
  return true;
}

DictionaryEncoding::WordForm DictionaryEncoding::Encode(char* buffer, std::int32_t size,
                                                        const WideChar* source,
                                                        std::int32_t count) const {
  if (size <= 0) return WordForm::kTooLong;
  buffer[0] = '\0';
  if (count <= 0) return WordForm::kWritten;
  if (size == 1) return WordForm::kTooLong;
  // UTF-8 takes neither the flag nor the report; it holds every character.
  BOOL substituted = FALSE;
  const int written =
      WideCharToMultiByte(codePage, IsUtf8() ? 0 : WC_NO_BEST_FIT_CHARS, source, count, buffer,
                          size - 1, nullptr, IsUtf8() ? nullptr : &substituted);
  if (written <= 0 || written >= size) {
    buffer[0] = '\0';
    return WordForm::kTooLong;
  }
  buffer[written] = '\0';
  return substituted ? WordForm::kUnrepresentable : WordForm::kWritten;
}
