// The interface between the JavaScript Spellchecker and a spell-checking engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32.h"

// A misspelled word in a text: UTF-16 code unit positions, end exclusive.
struct MisspellingSpan {
  std::uint64_t start;
  std::uint64_t end;
};

class TextCheckHandle;

// Engine failures are never errors here: they arrive as false, an empty list or no effect. Only
// memory exhaustion leaves an operation, as the runtime's out-of-memory exception.
class SpellBackend {
 public:
  // Makes the dictionary for the language current, after dropping the current one. A tag may
  // separate its parts with "-" or "_". True when the new dictionary is current.
  virtual bool SetDictionary(const std::string& language, const std::string& directory) = 0;
  // The languages the backend offers, in the engine's order.
  virtual std::vector<std::string> GetAvailableDictionaries(const std::string& directory) = 0;
  // Suggested replacements, in the engine's order; empty without a dictionary.
  virtual std::vector<std::string> GetCorrectionsForMisspelling(const std::string& word) = 0;
  // True only when a dictionary is current and the engine judges the word misspelled.
  virtual bool IsMisspelled(const std::string& word) = 0;
  virtual bool IsHunspell() = 0;
  // The misspelled words of the first `length` code units of `text` (no NUL needed).
  virtual std::vector<MisspellingSpan> FindMisspellings(const platform::WideChar* text,
                                                        std::uint64_t length) = 0;
  virtual void Add(const std::string& word) = 0;
  virtual void Remove(const std::string& word) = 0;
  // A handle whose CheckText answers this backend's FindMisspellings; it must not outlive it.
  virtual std::unique_ptr<TextCheckHandle> CreateTextCheckHandle();
  virtual ~SpellBackend() = default;
};

// Checks running text for the backend that made it (not owned).
class TextCheckHandle {
 public:
  explicit TextCheckHandle(SpellBackend* owner) : backend(owner) {}
  TextCheckHandle(const TextCheckHandle&) = delete;
  TextCheckHandle& operator=(const TextCheckHandle&) = delete;
  virtual ~TextCheckHandle() = default;
  virtual std::vector<MisspellingSpan> CheckText(const platform::WideChar* text,
                                                 std::uint64_t length);

 protected:
  SpellBackend* backend;
};
