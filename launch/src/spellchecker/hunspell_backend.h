// The spell backend over one Hunspell dictionary pair (an affix file and a dictionary file).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "spellchecker/dictionary_encoding.h"
#include "spellchecker/spell_backend.h"

class Hunspell;

// Converts a UTF-16 word into a fixed byte buffer as NUL-terminated UTF-8.
class Utf16ToUtf8Encoder {
 public:
  // Writes the UTF-8 form of count units at source and a NUL into buffer. When the form needs
  // more than size - 1 bytes, the buffer holds the empty string; a size of 0 writes nothing.
  // Malformed UTF-16 becomes U+FFFD. Always true.
  bool Encode(char* buffer, std::int32_t size, const platform::WideChar* source,
              std::int32_t count);
};

// The two file paths of a dictionary: the directory, one "/", the language with every "-"
// replaced by "_", then ".aff" or ".dic". Nothing else is changed.
struct DictionaryPaths {
  std::string affix;
  std::string dictionary;
};
DictionaryPaths MakeDictionaryPaths(const std::string& language, const std::string& directory);

// Holds at most one dictionary, none at first. Words reach the library up to their first NUL, in
// the character set that the dictionary's affix file declares (unchanged for UTF-8), and its
// suggestions come back as UTF-8. A word with a character that the set cannot hold is not in the
// dictionary: it is misspelled and has no suggestions, and adding or removing it does nothing.
// Additions and removals live in memory until the dictionary is dropped.
class HunspellBackend : public SpellBackend {
 public:
  HunspellBackend();
  HunspellBackend(const HunspellBackend&) = delete;
  HunspellBackend& operator=(const HunspellBackend&) = delete;

  // Drops the current dictionary, then loads the pair named by language and directory when the
  // dictionary file can be opened for reading. A language holding "/", "\" or ":", or a NUL in
  // either argument, would name files outside the directory: such a call opens nothing and
  // answers false. So does a dictionary in a set that DictionaryEncoding does not convert: it is
  // loaded, then dropped.
  bool SetDictionary(const std::string& language, const std::string& directory) override;
  // Always empty: the directory is not read.
  std::vector<std::string> GetAvailableDictionaries(const std::string& directory) override;
  std::vector<std::string> GetCorrectionsForMisspelling(const std::string& word) override;
  bool IsMisspelled(const std::string& word) override;
  bool IsHunspell() override;
  // Splits the text into words itself. A word is judged only when a code unit inside the counted
  // text ends it (count a terminating NUL to have the last word judged), and only when its form
  // in the dictionary's set fits in 255 bytes.
  std::vector<MisspellingSpan> FindMisspellings(const platform::WideChar* text,
                                                std::uint64_t length) override;
  void Add(const std::string& word) override;
  void Remove(const std::string& word) override;
  ~HunspellBackend() override;

 private:
  // The word as the dictionary's bytes, up to its first NUL: the word itself for UTF-8 when it
  // holds no NUL, else a form made in `scratch`. Null when the set cannot hold the word.
  const std::string* InDictionarySet(const std::string& word, std::string& scratch) const;

  std::unique_ptr<Hunspell> dictionary;
  DictionaryEncoding encoding;  // the current dictionary's set
  Utf16ToUtf8Encoder encoder;
};
