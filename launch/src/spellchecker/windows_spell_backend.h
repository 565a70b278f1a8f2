// The spell backend over the Windows spell-checking service (COM).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com_ptr.h"
#include "platform/host_mutex.h"
#include "platform/win32.h"
#include "spellchecker/spell_backend.h"

// Holds a mutex for one scope, also when an exception leaves it.
class ScopedMutexLock {
 public:
  explicit ScopedMutexLock(uv_mutex_t* mutex) : mutex_(mutex) { uv_mutex_lock(mutex_); }
  ~ScopedMutexLock() { uv_mutex_unlock(mutex_); }
  ScopedMutexLock(const ScopedMutexLock&) = delete;
  ScopedMutexLock& operator=(const ScopedMutexLock&) = delete;

 private:
  uv_mutex_t* mutex_;
};

// COM initialisation belongs to a thread: each thread's first live backend initialises COM
// (single-threaded apartment) there, and that thread's last one uninitialises it when that
// initialisation succeeded. A backend is made and destroyed on one thread, its Spellchecker's.
// Each backend owns the service's factory, its current checker, a reference to the global
// interface table and the cookie under which the checker is registered there, so that
// text-check handles can get the checker in their own apartments. Construction never fails: see
// IsUsable.
class WindowsSpellBackend : public SpellBackend {
 public:
  WindowsSpellBackend();
  ~WindowsSpellBackend() override;
  WindowsSpellBackend(const WindowsSpellBackend&) = delete;
  WindowsSpellBackend& operator=(const WindowsSpellBackend&) = delete;

  // The language tag may use "-" or "_"; the directory is not used.
  bool SetDictionary(const std::string& language, const std::string& directory) override;
  // The service's language tags; the directory is not used.
  std::vector<std::string> GetAvailableDictionaries(const std::string& directory) override;
  std::vector<std::string> GetCorrectionsForMisspelling(const std::string& word) override;
  // The word goes to the service as one text: any error in it makes it misspelled.
  bool IsMisspelled(const std::string& word) override;
  bool IsHunspell() override;
  std::vector<MisspellingSpan> FindMisspellings(const platform::WideChar* text,
                                                std::uint64_t length) override;
  void Add(const std::string& word) override;
  // The service keeps no list to remove from: nothing happens.
  void Remove(const std::string& word) override;
  // A handle with its own COM initialisation and its own reference to the checker current now.
  std::unique_ptr<TextCheckHandle> CreateTextCheckHandle() override;

  // True when COM initialised for the first live backend of this thread and this backend has
  // the factory.
  bool IsUsable() const;
  // Guards checkerCookie and the table operations on it.
  uv_mutex_t* GetMutex();

  // The errors the checker finds in the first `length` code units of `text` (cut at a NUL), one
  // span each, in the service's order. Empty for a null checker or a failed check.
  static std::vector<MisspellingSpan> FindMisspellingsWithChecker(ISpellChecker* checker,
                                                                  const platform::WideChar* text,
                                                                  std::uint64_t length);

  // The calling thread's COM state.
  static std::int32_t LiveWindowsBackends();
  static bool ComInitFailed();

 private:
  uv_mutex_t mutex;
  bool mutexInitialized = false;
  platform::ComPtr<IGlobalInterfaceTable> globalInterfaceTable;
  DWORD checkerCookie = 0;  // 0: nothing registered
  platform::ComPtr<ISpellChecker> spellChecker;  // null: no dictionary
  platform::ComPtr<ISpellCheckerFactory> spellCheckerFactory;

  // This thread's live backends, the one under construction included.
  static thread_local std::int32_t liveWindowsBackends;
  // Whether the CoInitializeEx of the construction that made this thread's count 1 failed.
  static thread_local bool comInitFailed;
};
