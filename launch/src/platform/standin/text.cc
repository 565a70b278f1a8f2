#include "platform/standin/text.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at s[0..n), n > 0. Malformed input yields one U+FFFD for the bytes it
// takes, as Windows does: a lead byte followed by a byte that is no continuation takes the lead
// byte alone; a second byte that is a continuation but out of the lead's range (an overlong
// form, a surrogate, a value above U+10FFFF) takes the lead and that byte; a sequence cut short
// takes what it had.
char32_t DecodeUtf8(const unsigned char* s, std::size_t n, std::size_t* used) {
  const unsigned char b0 = s[0];
  *used = 1;
  if (b0 < 0x80) return b0;
  std::size_t length;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;  // no overlong forms
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= n) return kReplacement;
    const unsigned char b = s[i];
    if (b < 0x80 || b > 0xBF) return kReplacement;
    if (i == 1 && (b < lo || b > hi)) {
      *used = 2;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
    *used = i + 1;
  }
  return cp;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength,
                        LPWSTR destination, int destinationCapacity) {
  if (codePage != CP_UTF8 || flags != 0 || source == nullptr || sourceLength == 0 ||
      sourceLength < -1 || destinationCapacity < 0 ||
      (destination == nullptr && destinationCapacity != 0)) {
    return 0;
  }
  const auto* s = reinterpret_cast<const unsigned char*>(source);
  std::size_t n = sourceLength == -1 ? std::char_traits<char>::length(source) + 1
                                     : static_cast<std::size_t>(sourceLength);
  std::size_t written = 0;
  const auto capacity = static_cast<std::size_t>(destinationCapacity);
  auto put = [&](char16_t unit) {
    if (destinationCapacity != 0) {
      if (written >= capacity) return false;
      destination[written] = unit;
    }
    ++written;
    return true;
  };
  for (std::size_t i = 0; i < n;) {
    std::size_t used;
    const char32_t cp = DecodeUtf8(s + i, n - i, &used);
    i += used;
    bool ok;
    if (cp >= 0x10000) {
      ok = put(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10))) &&
           put(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      ok = put(static_cast<char16_t>(cp));
    }
    if (!ok) return 0;  // ERROR_INSUFFICIENT_BUFFER
  }
  return written > static_cast<std::size_t>(std::numeric_limits<int>::max())
             ? 0
             : static_cast<int>(written);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength,
                        LPSTR destination, int destinationCapacity, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar) {
  // CP_UTF8 takes neither a default character nor the flag that reports its use.
  if (codePage != CP_UTF8 || flags != 0 || source == nullptr || sourceLength == 0 ||
      sourceLength < -1 || destinationCapacity < 0 ||
      (destination == nullptr && destinationCapacity != 0) || defaultChar != nullptr ||
      usedDefaultChar != nullptr) {
    return 0;
  }
  std::size_t n = sourceLength == -1 ? std::char_traits<char16_t>::length(source) + 1
                                     : static_cast<std::size_t>(sourceLength);
  std::size_t written = 0;
  const auto capacity = static_cast<std::size_t>(destinationCapacity);
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = source[i];
    if (IsHighSurrogate(source[i]) && i + 1 < n && IsLowSurrogate(source[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (source[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(source[i]) || IsLowSurrogate(source[i])) {
      cp = kReplacement;
    }
    unsigned char bytes[4];
    std::size_t count;
    if (cp < 0x80) {
      bytes[0] = static_cast<unsigned char>(cp);
      count = 1;
    } else if (cp < 0x800) {
      bytes[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
      bytes[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      count = 2;
    } else if (cp < 0x10000) {
      bytes[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
      bytes[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
      bytes[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      count = 3;
    } else {
      bytes[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
      bytes[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
      bytes[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
      bytes[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      count = 4;
    }
    if (destinationCapacity != 0) {
      if (capacity - written < count) return 0;  // ERROR_INSUFFICIENT_BUFFER
      for (std::size_t k = 0; k < count; ++k) destination[written + k] = static_cast<char>(bytes[k]);
    }
    written += count;
  }
  return written > static_cast<std::size_t>(std::numeric_limits<int>::max())
             ? 0
             : static_cast<int>(written);
}
