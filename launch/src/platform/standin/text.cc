#include "platform/standin/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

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

// --- UTF-8 -------------------------------------------------------------------------------------

// The checks of every conversion: a source, a length of -1 or above 0, a capacity of 0 (to
// measure) or of the destination given.
bool ValidCall(const void* source, int sourceLength, const void* destination,
               int destinationCapacity) {
  return source != nullptr && sourceLength != 0 && sourceLength >= -1 &&
         destinationCapacity >= 0 && (destination != nullptr || destinationCapacity == 0);
}

// The units to convert: a length of -1 reads up to and including the terminating NUL.
template <typename Unit>
std::size_t SourceUnits(const Unit* source, int sourceLength) {
  return sourceLength == -1 ? std::char_traits<Unit>::length(source) + 1
                            : static_cast<std::size_t>(sourceLength);
}

int Utf8ToWide(DWORD flags, LPCSTR source, std::size_t n, LPWSTR destination,
               int destinationCapacity) {
  if (flags != 0) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(source);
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

int WideToUtf8(DWORD flags, LPCWSTR source, std::size_t n, LPSTR destination,
               int destinationCapacity, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  // CP_UTF8 takes neither a default character nor the flag that reports its use.
  if (flags != 0 || defaultChar != nullptr || usedDefaultChar != nullptr) return 0;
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

// --- 8-bit code pages, over iconv ------------------------------------------------------------

struct CodePageName {
  UINT codePage;
  const char* name;  // iconv's
};
constexpr CodePageName kCodePages[] = {
    {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"}, {20866, "KOI8-R"},
    {21866, "KOI8-U"},     {1251, "CP1251"},       {874, "TIS-620"},
};

// WCHAR in the machine's byte order.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr char kWide[] = "UTF-16BE";
#else
constexpr char kWide[] = "UTF-16LE";
#endif

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// Bytes of output per iconv call.
constexpr std::size_t kChunk = 256;

// A descriptor keeps conversion state and serves one thread at a time: each thread opens its own,
// one pair per code page, and closes them when it ends.
class Descriptors {
 public:
  Descriptors() = default;
  Descriptors(const Descriptors&) = delete;
  Descriptors& operator=(const Descriptors&) = delete;
  ~Descriptors() {
    for (Pair& pair : pairs_) {
      if (pair.toWide != kNoDescriptor) iconv_close(pair.toWide);
      if (pair.fromWide != kNoDescriptor) iconv_close(pair.fromWide);
    }
  }

  // The code page's descriptor toward UTF-16, or from it; kNoDescriptor when iconv has none.
  iconv_t Get(UINT codePage, bool toWide) {
    for (std::size_t i = 0; i < std::size(kCodePages); ++i) {
      if (kCodePages[i].codePage != codePage) continue;
      Pair& pair = pairs_[i];
      iconv_t& descriptor = toWide ? pair.toWide : pair.fromWide;
      if (descriptor == kNoDescriptor) {
        descriptor = toWide ? iconv_open(kWide, kCodePages[i].name)
                            : iconv_open(kCodePages[i].name, kWide);
      }
      if (descriptor != kNoDescriptor) iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
      return descriptor;
    }
    return kNoDescriptor;
  }

 private:
  struct Pair {
    iconv_t toWide = kNoDescriptor;
    iconv_t fromWide = kNoDescriptor;
  };
  Pair pairs_[std::size(kCodePages)];
};

Descriptors& ThreadDescriptors() {
  thread_local Descriptors descriptors;
  return descriptors;
}

// Collects output as the Windows functions count it: with a capacity of 0 it only counts;
// otherwise false once the output would not fit.
template <typename Unit>
class Output {
 public:
  Output(Unit* destination, int capacity)
      : destination_(destination), capacity_(static_cast<std::size_t>(capacity)) {}
  bool Put(const Unit* units, std::size_t count) {
    if (capacity_ != 0) {
      if (capacity_ - written_ < count) return false;
      std::copy(units, units + count, destination_ + written_);
    }
    written_ += count;
    return true;
  }
  int Written() const {
    return written_ > static_cast<std::size_t>(std::numeric_limits<int>::max())
               ? 0
               : static_cast<int>(written_);
  }

 private:
  Unit* destination_;
  std::size_t capacity_;
  std::size_t written_ = 0;
};

// Converts n input bytes with the descriptor, handing each piece of output to `put` and each
// input byte that iconv refuses (EILSEQ, or a sequence cut short at the end) to `refused`, which
// answers how many input bytes to skip, or 0 to fail the call. False on failure.
template <typename Put, typename Refused>
bool Convert(iconv_t descriptor, const char* input, std::size_t n, Put put, Refused refused) {
  char* in = const_cast<char*>(input);
  std::size_t inLeft = n;
  char chunk[kChunk];
  while (inLeft > 0) {
    char* out = chunk;
    std::size_t outLeft = sizeof chunk;
    const std::size_t result = iconv(descriptor, &in, &inLeft, &out, &outLeft);
    if (out != chunk && !put(chunk, static_cast<std::size_t>(out - chunk))) return false;
    if (result != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (errno != EILSEQ && errno != EINVAL) return false;
    const std::size_t skip = refused(in, inLeft);
    if (skip == 0 || skip > inLeft) return false;
    in += skip;
    inLeft -= skip;
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

int CodePageToWide(UINT codePage, DWORD flags, LPCSTR source, std::size_t n,
                   LPWSTR destination, int destinationCapacity) {
  if ((flags & ~MB_ERR_INVALID_CHARS) != 0) return 0;
  const iconv_t descriptor = ThreadDescriptors().Get(codePage, true);
  if (descriptor == kNoDescriptor) return 0;
  Output<WCHAR> output(destination, destinationCapacity);
  // iconv writes whole units.
  const auto put = [&](const char* bytes, std::size_t count) {
    WCHAR units[kChunk / sizeof(WCHAR)];
    std::memcpy(units, bytes, count);
    return output.Put(units, count / sizeof(WCHAR));
  };
  const auto refused = [&](const char*, std::size_t) -> std::size_t {
    if (flags & MB_ERR_INVALID_CHARS) return 0;
    const WCHAR replacement = 0xFFFD;
    return output.Put(&replacement, 1) ? 1 : 0;
  };
  if (!Convert(descriptor, source, n, put, refused)) return 0;
  return output.Written();
}

int WideToCodePage(UINT codePage, DWORD flags, LPCWSTR source, std::size_t n,
                   LPSTR destination, int destinationCapacity, LPCSTR defaultChar,
                   LPBOOL usedDefaultChar) {
  if ((flags & ~WC_NO_BEST_FIT_CHARS) != 0) return 0;
  const iconv_t descriptor = ThreadDescriptors().Get(codePage, false);
  if (descriptor == kNoDescriptor) return 0;
  if (usedDefaultChar != nullptr) *usedDefaultChar = FALSE;
  Output<char> output(destination, destinationCapacity);
  const auto put = [&](const char* bytes, std::size_t count) { return output.Put(bytes, count); };
  // A character the set cannot hold, a surrogate pair included, or a lone surrogate: one default
  // character in its place.
  const auto refused = [&](const char* at, std::size_t left) -> std::size_t {
    WCHAR units[2] = {};
    std::memcpy(units, at, std::min(left, sizeof units));
    const bool pair = left >= sizeof units && IsHighSurrogate(units[0]) && IsLowSurrogate(units[1]);
    const char substitute = defaultChar != nullptr ? *defaultChar : '?';
    if (usedDefaultChar != nullptr) *usedDefaultChar = TRUE;
    if (!output.Put(&substitute, 1)) return 0;
    return (pair ? 2 : 1) * sizeof(WCHAR);
  };
  if (!Convert(descriptor, reinterpret_cast<const char*>(source), n * sizeof(WCHAR), put,
               refused)) {
    return 0;
  }
  return output.Written();
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength,
                        LPWSTR destination, int destinationCapacity) {
  if (!ValidCall(source, sourceLength, destination, destinationCapacity)) return 0;
  const std::size_t n = SourceUnits(source, sourceLength);
  if (codePage == CP_UTF8) return Utf8ToWide(flags, source, n, destination, destinationCapacity);
  return CodePageToWide(codePage, flags, source, n, destination, destinationCapacity);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength,
                        LPSTR destination, int destinationCapacity, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar) {
  if (!ValidCall(source, sourceLength, destination, destinationCapacity)) return 0;
  const std::size_t n = SourceUnits(source, sourceLength);
  if (codePage == CP_UTF8) {
    return WideToUtf8(flags, source, n, destination, destinationCapacity, defaultChar,
                      usedDefaultChar);
  }
  return WideToCodePage(codePage, flags, source, n, destination, destinationCapacity,
                        defaultChar, usedDefaultChar);
}

BOOL IsValidCodePage(UINT codePage) {
  if (codePage == CP_UTF8) return TRUE;
  return ThreadDescriptors().Get(codePage, true) != kNoDescriptor &&
                 ThreadDescriptors().Get(codePage, false) != kNoDescriptor
             ? TRUE
             : FALSE;
}
