// A scripted Windows spell-checking service for tests.
//
// It is registered the way any COM class is, with CoRegisterClassObject under
// CLSID_SpellCheckerFactory, so the code under test finds it through CoCreateInstance: against
// the stand-in here and against real COM on Windows alike. Its objects follow COM's rules
// (QueryInterface, AddRef and Release, strings from CoTaskMemAlloc) and its checkers aggregate
// the free-threaded marshaler, so that the global interface table can hand a checker to another
// apartment. It counts its live objects and its strings so that a test can assert that every
// reference was given back and every string freed with CoTaskMemFree (seen through a malloc
// spy, which is registered while the service lives).
//
// Usage, on a thread with COM initialised (any model):
//
//   ScriptedSpellService service(std::vector<Language>{{"en-US", {"teh"}, {{"teh", {"the"}}}}});
//   ... CoCreateInstance(CLSID_SpellCheckerFactory, ...) finds it ...
//   EXPECT_EQ(service.LiveObjects(), 0);
//   EXPECT_EQ(service.StringsOutstanding(), 0);
//
// Its checkers split a text into words at white space and ASCII punctuation and report each
// word that the language lists as misspelled (and that was not added since) as one error, with
// start and length in UTF-16 code units. They read the text up to its NUL, as the service does.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32.h"

namespace scripted {

struct Language {
  std::string tag;                      // as the service names it, "en-US"
  std::vector<std::string> misspelled;  // words its checkers flag
  std::vector<std::pair<std::string, std::vector<std::string>>> suggestions;  // word, in order
};

// Switches that make one step of the service fail. Set them between calls.
struct Failures {
  bool factoryCreation = false;     // the class object's CreateInstance answers E_FAIL
  bool supportedLanguages = false;  // get_SupportedLanguages answers E_FAIL
  bool isSupported = false;         // IsSupported answers E_FAIL
  bool createSpellChecker = false;  // CreateSpellChecker answers E_FAIL
  bool queryUnknown = false;        // checkers refuse QueryInterface for IUnknown
  // Checkers refuse QueryInterface for ISpellChecker, which the global interface table asks for
  // when it registers one: the registration fails.
  bool registration = false;
  bool check = false;               // Check answers E_FAIL
  int nextFailsAfter = -1;          // IEnumSpellingError::Next fails after this many errors
  // Suggest answers S_FALSE, with an enumerator of the word's suggestions that is not to be read.
  bool suggestFalse = false;
  // When set, Check reports exactly these errors (start, length), whatever the text.
  bool useFixedErrors = false;
  std::vector<std::pair<ULONG, ULONG>> fixedErrors;
};

class ScriptedSpellService {
 public:
  // Registers the service's class object and the malloc spy. The calling thread must have COM
  // initialised; see Registration().
  explicit ScriptedSpellService(std::vector<Language> languages);
  // Revokes both registrations. Objects still alive stay valid (they share the service's state).
  ~ScriptedSpellService();
  ScriptedSpellService(const ScriptedSpellService&) = delete;
  ScriptedSpellService& operator=(const ScriptedSpellService&) = delete;

  // The result of CoRegisterClassObject, and of CoRegisterMallocSpy.
  HRESULT Registration() const;
  HRESULT SpyRegistration() const;

  Failures& failures();

  // Runs inside the class object's CreateInstance before the factory is made, on the calling
  // thread: a test holds a construction there with it. Set it before the service is used.
  void OnFactoryCreation(std::function<void()> hook);

  // Objects made by the service that are still alive: factories, checkers, enumerators, errors.
  int LiveObjects() const;
  // Strings handed out (CoTaskMemAlloc), and those of them freed with CoTaskMemFree.
  int StringsHandedOut() const;
  int StringsFreed() const;
  int StringsOutstanding() const;

  // Calls of the class object's CreateInstance.
  int FactoriesCreated() const;
  // Calls of any method of the service's objects other than those of IUnknown.
  int Calls() const;

  // What the service was asked, in order: tags to IsSupported and CreateSpellChecker, texts to
  // Check, words to Suggest and Add.
  std::vector<std::string> SupportQueries() const;
  std::vector<std::string> CreatedCheckers() const;
  std::vector<platform::WideString> CheckedTexts() const;
  std::vector<std::string> SuggestQueries() const;
  std::vector<std::string> AddedWords() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  IClassFactory* classObject_ = nullptr;
  IMallocSpy* spy_ = nullptr;
  DWORD classCookie_ = 0;
  HRESULT registration_ = E_FAIL;
  HRESULT spyRegistration_ = E_FAIL;
};

}  // namespace scripted
