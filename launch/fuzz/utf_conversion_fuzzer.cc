// Utf8ToUtf16 and Utf16ToUtf8 on arbitrary input: the input's bytes as UTF-8 text, and the same
// bytes, two at a time (little-endian), as UTF-16 text.
//
// Both directions convert the text before the first NUL. UTF-8 converts as the decoder written
// here does, one U+FFFD for each ill-formed part as Windows takes it (below); valid
// UTF-8 survives UTF-8 -> UTF-16 -> UTF-8 unchanged. UTF-16 survives UTF-16 -> UTF-8 -> UTF-16
// with each unpaired surrogate replaced by U+FFFD. Whatever the input, each result is
// well-formed, holds no NUL and stays within the tight bound of its direction, far inside the
// scratch buffer: at most one UTF-16 unit per UTF-8 byte, three UTF-8 bytes per UTF-16 unit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "spellchecker/utf_conversion.h"

namespace {

using platform::WideChar;
using platform::WideString;

bool IsHigh(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-8 decoded after the Unicode standard's table of well-formed byte sequences, written apart
// from the conversion under test. Each ill-formed part becomes one U+FFFD: the maximal subpart
// (the longest prefix that could begin a well-formed sequence, at least one byte), except that a
// second byte that is a continuation byte but outside its lead byte's range (an overlong form, a
// surrogate, a value above U+10FFFF) is taken together with the lead byte, as the Windows
// conversion does.
struct Decoded {
  WideString units;
  bool valid = true;
};

Decoded DecodeUtf8(const std::string& text) {
  Decoded decoded;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint32_t b = s[i];
    std::size_t length;
    std::uint32_t low = 0x80, high = 0xBF;  // bounds of the second byte
    if (b <= 0x7F) {
      length = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      length = 0;
    }
    std::size_t used = 1;
    std::uint32_t cp = length == 1 ? b : b & (0xFFu >> (length + 1));
    bool wellFormed = length != 0;
    for (std::size_t k = 1; wellFormed && k < length; ++k) {
      const std::uint32_t c = i + k < n ? s[i + k] : 0x100;
      if (c < (k == 1 ? low : 0x80u) || c > (k == 1 ? high : 0xBFu)) {
        wellFormed = false;
        if (k == 1 && c >= 0x80 && c <= 0xBF) used = 2;
      } else {
        cp = (cp << 6) | (c & 0x3F);
        used = k + 1;
      }
    }
    if (!wellFormed) {
      decoded.valid = false;
      decoded.units.push_back(0xFFFD);
    } else if (cp >= 0x10000) {
      decoded.units.push_back(static_cast<WideChar>(0xD800 + ((cp - 0x10000) >> 10)));
      decoded.units.push_back(static_cast<WideChar>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      decoded.units.push_back(static_cast<WideChar>(cp));
    }
    i += used;
  }
  return decoded;
}

bool IsValidUtf8(const std::string& text) { return DecodeUtf8(text).valid; }

bool IsWellFormedUtf16(const WideString& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
      ++i;
    } else if (IsHigh(text[i]) || IsLow(text[i])) {
      return false;
    }
  }
  return true;
}

// The text with every unpaired surrogate replaced by U+FFFD.
WideString ReplaceUnpaired(const WideString& text) {
  WideString result = text;
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (IsHigh(result[i]) && i + 1 < result.size() && IsLow(result[i + 1])) {
      ++i;
    } else if (IsHigh(result[i]) || IsLow(result[i])) {
      result[i] = 0xFFFD;
    }
  }
  return result;
}

void CheckFromUtf8(const std::string& source) {
  const std::string text = source.substr(0, source.find('\0'));
  const WideString wide = Utf8ToUtf16(source);
  FUZZ_CHECK(wide.size() <= text.size(), "%zu bytes gave %zu units", text.size(), wide.size());
  const Decoded expected = DecodeUtf8(text);
  FUZZ_CHECK(wide == expected.units, "%zu bytes gave %zu units, not the %zu expected",
             text.size(), wide.size(), expected.units.size());
  FUZZ_CHECK(wide.find(WideChar(0)) == WideString::npos, "a NUL in the UTF-16 result");
  FUZZ_CHECK(IsWellFormedUtf16(wide), "an unpaired surrogate in the UTF-16 result");

  const std::string back = Utf16ToUtf8(wide);
  FUZZ_CHECK(IsValidUtf8(back), "the UTF-8 result is malformed");
  FUZZ_CHECK(back.size() <= 3 * text.size(), "%zu bytes came back as %zu", text.size(),
             back.size());
  if (expected.valid) {
    FUZZ_CHECK(back == text, "valid UTF-8 of %zu bytes came back as %zu other bytes", text.size(),
               back.size());
  } else {
    // The replacement characters are themselves valid: a second trip changes nothing.
    FUZZ_CHECK(Utf8ToUtf16(back) == wide, "the repaired text does not round-trip");
  }
}

void CheckFromUtf16(const WideString& source) {
  const WideString text = source.substr(0, source.find(WideChar(0)));
  const std::string narrow = Utf16ToUtf8(source);
  FUZZ_CHECK(narrow.size() <= 3 * text.size(), "%zu units gave %zu bytes", text.size(),
             narrow.size());
  FUZZ_CHECK(narrow.find('\0') == std::string::npos, "a NUL in the UTF-8 result");
  FUZZ_CHECK(IsValidUtf8(narrow), "the UTF-8 result is malformed");
  FUZZ_CHECK(Utf8ToUtf16(narrow) == ReplaceUnpaired(text),
             "%zu units did not come back with only unpaired surrogates replaced", text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckFromUtf8(std::string(reinterpret_cast<const char*>(data), size));
  WideString wide(size / 2, WideChar(0));
  for (std::size_t i = 0; i < wide.size(); ++i) {
    wide[i] = static_cast<WideChar>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  CheckFromUtf16(wide);
  return 0;
}
