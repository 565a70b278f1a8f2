// How the words of a Hunspell dictionary are written: the character set that its affix file
// declares (SET), and the conversions of words between the module's text and that set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/win32.h"

class DictionaryEncoding {
 public:
  // UTF-8, in which words pass unchanged.
  DictionaryEncoding() = default;

  // The encoding of a set as Hunspell names it: "UTF-8", or one of its 8-bit sets, whose names
  // are matched as Hunspell matches them (letters and digits only, in either case). None for
  // any other name, and for a set that this system cannot convert.
  static std::optional<DictionaryEncoding> ForSet(const std::string& set);

  bool IsUtf8() const { return codePage == CP_UTF8; }

  // The length bytes of UTF-8 text at text, in the set. False when one of its characters has
  // no place in the set: no substitute is ever made.
  bool FromUtf8(const char* text, std::size_t length, std::string& out) const;
  // Text in the set as UTF-8. False when it holds a byte that the set leaves undefined.
  bool ToUtf8(const std::string& text, std::string& out) const;

  enum class WordForm { kWritten, kTooLong, kUnrepresentable };
  // Writes count UTF-16 units at source into buffer as NUL-terminated text in the set: kWritten
  // when it fits in size - 1 bytes, kTooLong when it does not (the buffer then holds nothing
  // useful), kUnrepresentable when a character has no place in the set.
  WordForm Encode(char* buffer, std::int32_t size, const platform::WideChar* source,
                  std::int32_t count) const;

 private:
  explicit DictionaryEncoding(UINT page) : codePage(page) {}

  UINT codePage = CP_UTF8;
};
