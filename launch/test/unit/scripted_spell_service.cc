/*
 * Plays the Windows spell checking service inside the test process, with languages, suggestions
 * and failures set by the test. A class object registered with COM creates factories, a factory
 * creates checkers, and a checker hands out enumerators of errors or suggestions. They share one
 * State, which holds the script and records the calls, while a malloc spy notes which handed-out
 * strings are freed. COM must be initialized on the thread before the service is constructed; the
 * two registration results are kept for the test to look at.
 */
#include "scripted_spell_service.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "spellchecker/utf_conversion.h"

// COM interfaces declare no destructor; the objects here are destroyed only by their own Release.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

namespace scripted {

using platform::WideString;

// Held by shared_ptr from the service, the spy and the COM objects alike, so an object that a
// client releases late still finds its state after the service is gone.
struct ScriptedSpellService::State {
  // The script in UTF-16, converted once by the constructor, so that calls can compare their
  // arguments directly.
  struct WideLanguage {
    WideString tag;
    std::vector<WideString> misspelled;
    // If a word is listed twice, Suggest answers with the later entry.
    std::vector<std::pair<WideString, std::vector<WideString>>> suggestions;
    std::vector<WideString> added;  // guarded by mutex
  };

  // A checker remembers its language by position here, so entries must not move or go away.
  std::vector<WideLanguage> languages;  // fixed after construction, but for `added`
  // Read by the calls without the mutex, so a test should change it only while no call is running.
  Failures failures;
  std::function<void()> onFactoryCreation;  // set before the service is used

  // Atomic, so that objects can count on any thread without taking the mutex.
  std::atomic<int> liveObjects{0};
  std::atomic<int> factoriesCreated{0};
  std::atomic<int> calls{0};

  // Guards the strings and records below, and the `added` list of each language.
  mutable std::mutex mutex;
  // Kept by address, so that the frees of unrelated blocks can be told from those of the service's
  // strings.
  std::unordered_set<void*> outstandingStrings;
  int stringsHandedOut = 0;
  int stringsFreed = 0;
  std::vector<std::string> supportQueries;
  std::vector<std::string> createdCheckers;
  std::vector<WideString> checkedTexts;
  std::vector<std::string> suggestQueries;
  std::vector<std::string> addedWords;

  // A copy of the text in task memory, counted until the spy sees it freed. The allocation is
  // made without the mutex held: the spy takes it when a block is freed.
  LPWSTR NewString(const WideString& text) {
    // The extra unit is the terminating NUL, which c_str() supplies: five units take (5 + 1) * 2 =
    // 12 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(platform::WideChar);
    // By COM's rule the caller frees a returned string with CoTaskMemFree, so it must come from
    // this allocator. That is also what makes the free visible to the spy.
    auto* string = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (string == nullptr) return nullptr;
    std::memcpy(string, text.c_str(), bytes);
    std::lock_guard<std::mutex> lock(mutex);
    outstandingStrings.insert(string);
    ++stringsHandedOut;
    return string;
  }

  void Freed(void* block) {
    std::lock_guard<std::mutex> lock(mutex);
    // The spy reports blocks of all kinds; only an address found in the set counts. Erasing it
    // means that a second report of the same address adds nothing.
    if (outstandingStrings.erase(block) != 0) ++stringsFreed;
  }

  // Compares the tag exactly, case included, and gives the first match or -1. No lock is needed
  // because tags do not change after construction.
  int FindLanguage(LPCWSTR tag) const {
    for (std::size_t i = 0; i < languages.size(); ++i) {
      if (languages[i].tag == tag) return static_cast<int>(i);
    }
    return -1;
  }
};

namespace {

using State = ScriptedSpellService::State;

// Null is turned into an empty string, as a string cannot be built from a null pointer.
std::string Narrow(LPCWSTR text) { return text == nullptr ? std::string() : Utf16ToUtf8(text); }

bool IsSeparator(platform::WideChar unit) {
  static const char kSeparators[] = " \t\r\n.,;:!?\"()[]{}";
  // The range test must precede the cast: cut to a char, 0x0120 would become 0x20, a space. strchr
  // also finds the NUL that ends its own string, hence the test for 0. The apostrophe and hyphen
  // are not in the list, so "don't" stays one word.
  return unit < 0x80 && std::strchr(kSeparators, static_cast<char>(unit)) != nullptr &&
         unit != 0;
}

// Counts itself among the service's live objects.
class ServiceObject {
 public:
  // A copy would skip the counting constructor but not the counting destructor, and the number of
  // live objects would drift.
  ServiceObject(const ServiceObject&) = delete;
  ServiceObject& operator=(const ServiceObject&) = delete;

 protected:
  explicit ServiceObject(std::shared_ptr<State> state) : state_(std::move(state)) {
    ++state_->liveObjects;
  }
  // Virtual because ReleaseReference deletes through this base, and the derived members have to go
  // too.
  virtual ~ServiceObject() { --state_->liveObjects; }

  ULONG AddReference() { return ++references_; }
  ULONG ReleaseReference() {
    // The result is taken once. Reading the counter again could see another thread's release, and
    // two threads might both delete the object or touch it after its end.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // Counts interface methods; QueryInterface, AddRef and Release do not call it.
  void Called() { ++state_->calls; }

  std::shared_ptr<State> state_;

 private:
  // Starts at 1 for the creator, so a method can pass a new object to its caller without another
  // AddRef.
  std::atomic<ULONG> references_{1};
};

// Answers QueryInterface for IUnknown and one interface, as an object with one interface does.
template <typename Interface>
HRESULT QueryOne(Interface* self, REFIID interfaceId, REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, interfaceId)) {
    *ppvObject = self;
    // The caller receives a reference of its own and must release it. On a refusal the pointer is
    // set to null and no reference is added.
    self->AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

// Works on its own copy of the list, so words or languages are not looked up again while a client
// walks through it.
class StringEnumerator final : public IEnumString, private ServiceObject {
 public:
  StringEnumerator(std::shared_ptr<State> state, std::vector<WideString> strings,
                   std::size_t position = 0)
      : ServiceObject(std::move(state)), strings_(std::move(strings)), position_(position) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    return QueryOne<IEnumString>(this, IID_IEnumString, riid, ppvObject);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseReference(); }

  HRESULT STDMETHODCALLTYPE Next(ULONG celt, LPOLESTR* rgelt, ULONG* pceltFetched) override {
    Called();
    // The fetched count may be left out only when a single string is asked for, since the result
    // code then tells whether it came.
    if (rgelt == nullptr || (celt != 1 && pceltFetched == nullptr)) return E_INVALIDARG;
    ULONG fetched = 0;
    while (fetched < celt && position_ < strings_.size()) {
      rgelt[fetched] = state_->NewString(strings_[position_]);
      // An allocation failure ends the batch early. The strings before it are still delivered, and
      // the position stays put, so the next call tries the same one again.
      if (rgelt[fetched] == nullptr) break;
      ++fetched;
      ++position_;
    }
    // The unused slots are cleared, so the caller does not meet old values there.
    for (ULONG i = fetched; i < celt; ++i) rgelt[i] = nullptr;
    if (pceltFetched != nullptr) *pceltFetched = fetched;
    // S_FALSE means fewer than asked for: with three strings, Next(2) gives two and S_OK, then
    // another Next(2) gives one and S_FALSE.
    return fetched == celt ? S_OK : S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override {
    Called();
    // The position does not pass the end of the list, so this subtraction cannot wrap. Skipping 5
    // with 2 left stops at the end and gives S_FALSE.
    const std::size_t left = strings_.size() - position_;
    position_ += std::min<std::size_t>(celt, left);
    return celt <= left ? S_OK : S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE Reset() override {
    Called();
    position_ = 0;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Clone(IEnumString** ppenum) override {
    Called();
    // The clone starts at the present position, then moves on its own; it counts as a further live
    // object.
    if (ppenum == nullptr) return E_POINTER;
    *ppenum = new StringEnumerator(state_, strings_, position_);
    return S_OK;
  }

 private:
  std::vector<WideString> strings_;
  std::size_t position_;
};

class SpellingError final : public ISpellingError, private ServiceObject {
 public:
  SpellingError(std::shared_ptr<State> state, ULONG start, ULONG length)
      : ServiceObject(std::move(state)), start_(start), length_(length) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    return QueryOne<ISpellingError>(this, IID_ISpellingError, riid, ppvObject);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseReference(); }

  HRESULT STDMETHODCALLTYPE get_StartIndex(ULONG* val) override {
    Called();
    if (val == nullptr) return E_POINTER;
    *val = start_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Length(ULONG* val) override {
    Called();
    if (val == nullptr) return E_POINTER;
    *val = length_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CorrectiveAction(CORRECTIVE_ACTION* val) override {
    Called();
    if (val == nullptr) return E_POINTER;
    *val = CORRECTIVE_ACTION_GET_SUGGESTIONS;
    return S_OK;
  }
  // The action is to get suggestions, so there is no replacement to offer. The empty string is
  // still allocated and counted, and the caller has to free it.
  HRESULT STDMETHODCALLTYPE get_Replacement(LPWSTR* val) override {
    Called();
    if (val == nullptr) return E_POINTER;
    *val = state_->NewString(WideString());
    return *val != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 private:
  ULONG start_;
  ULONG length_;
};

class ErrorEnumerator final : public IEnumSpellingError, private ServiceObject {
 public:
  ErrorEnumerator(std::shared_ptr<State> state, std::vector<std::pair<ULONG, ULONG>> errors,
                  int failAfter)
      : ServiceObject(std::move(state)), errors_(std::move(errors)), failAfter_(failAfter) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    return QueryOne<IEnumSpellingError>(this, IID_IEnumSpellingError, riid, ppvObject);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseReference(); }

  HRESULT STDMETHODCALLTYPE Next(ISpellingError** val) override {
    Called();
    if (val == nullptr) return E_POINTER;
    *val = nullptr;
    // Tested before the end of the list: with two errors and a limit of 2, the third call fails
    // where it would otherwise give S_FALSE. A negative limit switches this off, and one above the
    // number of errors is not reached.
    if (failAfter_ >= 0 && position_ >= static_cast<std::size_t>(failAfter_)) return E_FAIL;
    if (position_ == errors_.size()) return S_FALSE;
    const auto& error = errors_[position_++];
    *val = new SpellingError(state_, error.first, error.second);
    return S_OK;
  }

 private:
  std::vector<std::pair<ULONG, ULONG>> errors_;
  int failAfter_;
  std::size_t position_ = 0;
};

class Checker final : public ISpellChecker, private ServiceObject {
 public:
  Checker(std::shared_ptr<State> state, int language)
      : ServiceObject(std::move(state)), language_(language) {
    // The marshaler lets the global interface table hand this checker to any apartment.
    CoCreateFreeThreadedMarshaler(static_cast<ISpellChecker*>(this), &marshaler_);
  }
  ~Checker() override {
    // This reference is to the marshaler's inner object and does not count towards the checker, so
    // the two do not keep each other alive.
    if (marshaler_ != nullptr) marshaler_->Release();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    const Failures& failures = state_->failures;
    // The two identities can be refused separately, which lets a test fail a query on a checker
    // that was created without trouble.
    if ((IsEqualIID(riid, IID_IUnknown) && !failures.queryUnknown) ||
        (IsEqualIID(riid, IID_ISpellChecker) && !failures.registration)) {
      *ppvObject = static_cast<ISpellChecker*>(this);
      AddRef();
      return S_OK;
    }
    // Refused identities must stop here. Passed on, a query for IUnknown would be answered by the
    // marshaler with its own pointer, and the scripted failure would not show.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ISpellChecker)) {
      return E_NOINTERFACE;
    }
    // Other interfaces, such as IMarshal, are left to the marshaler. If it could not be created,
    // they are simply not supported.
    return marshaler_ != nullptr ? marshaler_->QueryInterface(riid, ppvObject) : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseReference(); }

  HRESULT STDMETHODCALLTYPE get_LanguageTag(LPWSTR* val) override { return Tag(val); }

  HRESULT STDMETHODCALLTYPE Check(LPCWSTR text, IEnumSpellingError** val) override {
    Called();
    if (val == nullptr) return E_POINTER;
    *val = nullptr;
    if (text == nullptr) return E_POINTER;
    // Read up to the first NUL, so a text holding one is recorded and checked only in part.
    const WideString checked(text);
    {
      // The inner block gives the lock back before FindErrors, which takes the same mutex;
      // std::mutex is not recursive. The text is recorded even if the call is then told to fail.
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->checkedTexts.push_back(checked);
    }
    const Failures& failures = state_->failures;
    if (failures.check) return E_FAIL;
    // Fixed errors are passed on as they are, without comparing them with the text, so a test can
    // choose positions that do not fit it.
    std::vector<std::pair<ULONG, ULONG>> errors =
        failures.useFixedErrors ? failures.fixedErrors : FindErrors(checked);
    *val = new ErrorEnumerator(state_, std::move(errors), failures.nextFailsAfter);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Suggest(LPCWSTR word, IEnumString** val) override {
    Called();
    if (val == nullptr) return E_POINTER;
    *val = nullptr;
    if (word == nullptr) return E_POINTER;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->suggestQueries.push_back(Narrow(word));
    }
    // Stays empty for a word without an entry; the caller still gets an enumerator, just with
    // nothing in it.
    std::vector<WideString> suggestions;
    for (const auto& entry : Language().suggestions) {
      if (entry.first == word) suggestions = entry.second;
    }
    *val = new StringEnumerator(state_, std::move(suggestions));
    // Only the result code changes: S_FALSE comes together with the same enumerator, which the
    // caller must release either way.
    return state_->failures.suggestFalse ? S_FALSE : S_OK;
  }

  HRESULT STDMETHODCALLTYPE Add(LPCWSTR word) override {
    Called();
    if (word == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->addedWords.push_back(Narrow(word));
    // Stored with the language and not the checker, so other checkers of that language stop
    // reporting the word as well.
    state_->languages[static_cast<std::size_t>(language_)].added.push_back(word);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Ignore(LPCWSTR word) override {
    Called();
    return word == nullptr ? E_POINTER : S_OK;
  }
  HRESULT STDMETHODCALLTYPE AutoCorrect(LPCWSTR from, LPCWSTR to) override {
    Called();
    return from == nullptr || to == nullptr ? E_POINTER : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetOptionValue(LPCWSTR, BYTE*) override {
    Called();
    // The list of option ids is empty, so whatever id is asked for is invalid.
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_OptionIds(IEnumString** val) override {
    Called();
    if (val == nullptr) return E_POINTER;
    *val = new StringEnumerator(state_, {});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Id(LPWSTR* val) override { return Tag(val); }
  HRESULT STDMETHODCALLTYPE get_LocalizedName(LPWSTR* val) override { return Tag(val); }
  HRESULT STDMETHODCALLTYPE add_SpellCheckerChanged(ISpellCheckerChangedEventHandler*,
                                                    DWORD* eventCookie) override {
    Called();
    if (eventCookie != nullptr) *eventCookie = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_SpellCheckerChanged(DWORD) override {
    Called();
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetOptionDescription(LPCWSTR, IOptionDescription** val) override {
    Called();
    if (val != nullptr) *val = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ComprehensiveCheck(LPCWSTR text, IEnumSpellingError** val) override {
    // Check does the counting and recording, so calling Called here too would count the call
    // twice.
    return Check(text, val);
  }

 private:
  // The index is valid because the factory refuses an unknown tag before it creates a checker.
  const State::WideLanguage& Language() const {
    return state_->languages[static_cast<std::size_t>(language_)];
  }

  // Serves the language tag, the id and the localized name, which are the same text here.
  HRESULT Tag(LPWSTR* val) {
    Called();
    if (val == nullptr) return E_POINTER;
    *val = state_->NewString(Language().tag);
    return *val != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  std::vector<std::pair<ULONG, ULONG>> FindErrors(const WideString& text) const {
    const State::WideLanguage& language = Language();
    // Another thread may be in Add, which can move the `added` list while it is searched.
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::vector<std::pair<ULONG, ULONG>> errors;
    std::size_t start = 0;
    while (start < text.size()) {
      if (IsSeparator(text[start])) {
        ++start;
        continue;
      }
      std::size_t end = start;
      while (end < text.size() && !IsSeparator(text[end])) ++end;
      const WideString word = text.substr(start, end - start);
      const auto& flagged = language.misspelled;
      const auto& added = language.added;
      // Reported when scripted as misspelled and not added since, both by exact comparison. In
      // "say helo." with "helo" scripted, the word runs from 4 to 8 and gives (4, 4): a start and
      // a length, not an end.
      if (std::find(flagged.begin(), flagged.end(), word) != flagged.end() &&
          std::find(added.begin(), added.end(), word) == added.end()) {
        errors.emplace_back(static_cast<ULONG>(start), static_cast<ULONG>(end - start));
      }
      start = end;
    }
    return errors;
  }

  int language_;
  IUnknown* marshaler_ = nullptr;  // inner object of the aggregate
};

class Factory final : public ISpellCheckerFactory, private ServiceObject {
 public:
  explicit Factory(std::shared_ptr<State> state) : ServiceObject(std::move(state)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    return QueryOne<ISpellCheckerFactory>(this, IID_ISpellCheckerFactory, riid, ppvObject);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseReference(); }

  HRESULT STDMETHODCALLTYPE get_SupportedLanguages(IEnumString** val) override {
    Called();
    if (val == nullptr) return E_POINTER;
    *val = nullptr;
    // The pointer is already null by now, so a failed call leaves the caller nothing to release.
    if (state_->failures.supportedLanguages) return E_FAIL;
    std::vector<WideString> tags;
    for (const auto& language : state_->languages) tags.push_back(language.tag);
    *val = new StringEnumerator(state_, std::move(tags));
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE IsSupported(LPCWSTR languageTag, BOOL* val) override {
    Called();
    if (languageTag == nullptr || val == nullptr) return E_POINTER;
    {
      // Queries are recorded before the scripted failure, so a test also sees those that failed.
      // An unknown tag is no failure: it gives S_OK with FALSE.
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->supportQueries.push_back(Narrow(languageTag));
    }
    if (state_->failures.isSupported) return E_FAIL;
    *val = state_->FindLanguage(languageTag) >= 0 ? TRUE : FALSE;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CreateSpellChecker(LPCWSTR languageTag,
                                               ISpellChecker** val) override {
    Called();
    if (val == nullptr) return E_POINTER;
    *val = nullptr;
    if (languageTag == nullptr) return E_POINTER;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->createdCheckers.push_back(Narrow(languageTag));
    }
    if (state_->failures.createSpellChecker) return E_FAIL;
    const int language = state_->FindLanguage(languageTag);
    // Here an unknown tag is an error, and its request is still in the list of created checkers.
    if (language < 0) return E_INVALIDARG;
    *val = new Checker(state_, language);
    return S_OK;
  }
};

// The class object registered for CLSID_SpellCheckerFactory. Not counted among the live objects:
// it belongs to the registration.
class ClassObject final : public IClassFactory {
 public:
  explicit ClassObject(std::shared_ptr<State> state) : state_(std::move(state)) {}
  virtual ~ClassObject() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    return QueryOne<IClassFactory>(this, IID_IClassFactory, riid, ppvObject);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                           void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    // Counts attempts, also those refused below.
    ++state_->factoriesCreated;
    // Runs before the outcome is decided, so a hook that changes the failures affects this very
    // call.
    if (state_->onFactoryCreation) state_->onFactoryCreation();
    if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
    if (state_->failures.factoryCreation) return E_FAIL;
    auto* factory = new Factory(state_);
    const HRESULT hr = factory->QueryInterface(riid, ppvObject);
    // Drops the creator's reference. After a successful query the caller's remains; after a
    // refused one the count reaches zero and the factory goes away.
    factory->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  std::shared_ptr<State> state_;
  std::atomic<ULONG> references_{1};
};

// Sees every block freed through CoTaskMemFree and counts the service's strings among them.
class MallocSpy final : public IMallocSpy {
 public:
  explicit MallocSpy(std::shared_ptr<State> state) : state_(std::move(state)) {}
  virtual ~MallocSpy() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    return QueryOne<IMallocSpy>(this, IID_IMallocSpy, riid, ppvObject);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T cbRequest) override { return cbRequest; }
  void* STDMETHODCALLTYPE PostAlloc(void* pActual) override { return pActual; }
  void* STDMETHODCALLTYPE PreFree(void* pRequest, BOOL) override {
    // Done before the block is really freed. Afterwards another thread could be given the same
    // address, and its entry would be the one removed. Freed takes the mutex, so task memory must
    // not be freed with it held.
    state_->Freed(pRequest);
    return pRequest;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) override {}
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* pRequest, SIZE_T cbRequest, void** ppNewRequest,
                                      BOOL) override {
    // A string that is reallocated is no longer the one handed out.
    state_->Freed(pRequest);
    *ppNewRequest = pRequest;
    return cbRequest;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* pActual, BOOL) override { return pActual; }
  void* STDMETHODCALLTYPE PreGetSize(void* pRequest, BOOL) override { return pRequest; }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T cbActual, BOOL) override { return cbActual; }
  void* STDMETHODCALLTYPE PreDidAlloc(void* pRequest, BOOL) override { return pRequest; }
  int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int fActual) override { return fActual; }
  void STDMETHODCALLTYPE PreHeapMinimize() override {}
  void STDMETHODCALLTYPE PostHeapMinimize() override {}

 private:
  std::shared_ptr<State> state_;
  std::atomic<ULONG> references_{1};
};

}  // namespace

// The order of the languages is kept, as their positions identify them later. The spy is
// registered before the class object, so the strings of the first factory are already watched.
ScriptedSpellService::ScriptedSpellService(std::vector<Language> languages)
    : state_(std::make_shared<State>()) {
  for (const Language& language : languages) {
    State::WideLanguage wide;
    wide.tag = Utf8ToUtf16(language.tag);
    for (const std::string& word : language.misspelled) wide.misspelled.push_back(Utf8ToUtf16(word));
    for (const auto& entry : language.suggestions) {
      std::vector<WideString> suggestions;
      for (const std::string& suggestion : entry.second) {
        suggestions.push_back(Utf8ToUtf16(suggestion));
      }
      wide.suggestions.emplace_back(Utf8ToUtf16(entry.first), std::move(suggestions));
    }
    state_->languages.push_back(std::move(wide));
  }
  spy_ = new MallocSpy(state_);
  // COM accepts one spy at a time in a process, so a second service alive at once gets a failure
  // here. It is kept and not thrown.
  spyRegistration_ = CoRegisterMallocSpy(spy_);
  classObject_ = new ClassObject(state_);
  // Multiple use lets one class object serve repeated creations.
  registration_ = CoRegisterClassObject(CLSID_SpellCheckerFactory, classObject_,
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &classCookie_);
}

ScriptedSpellService::~ScriptedSpellService() {
  // Revoking comes first, so that no new factory is made while the rest is taken down. A
  // registration that failed has no valid cookie to revoke.
  if (SUCCEEDED(registration_)) CoRevokeClassObject(classCookie_);
  classObject_->Release();
  // With strings still live, the allocator keeps the spy until they are freed.
  if (SUCCEEDED(spyRegistration_)) CoRevokeMallocSpy();
  spy_->Release();
}

HRESULT ScriptedSpellService::Registration() const { return registration_; }
HRESULT ScriptedSpellService::SpyRegistration() const { return spyRegistration_; }

// Gives the live switches: a change reaches existing objects at their next call. An error
// enumerator is the exception, as it took its limit when Check created it.
Failures& ScriptedSpellService::failures() { return state_->failures; }

void ScriptedSpellService::OnFactoryCreation(std::function<void()> hook) {
  state_->onFactoryCreation = std::move(hook);
}

// Counts factories, checkers, enumerators and errors; 0 means that the client has released them.
int ScriptedSpellService::LiveObjects() const { return state_->liveObjects; }

int ScriptedSpellService::StringsHandedOut() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->stringsHandedOut;
}

int ScriptedSpellService::StringsFreed() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->stringsFreed;
}

// With the spy registered, this is the number handed out less the number freed.
int ScriptedSpellService::StringsOutstanding() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return static_cast<int>(state_->outstandingStrings.size());
}

int ScriptedSpellService::FactoriesCreated() const { return state_->factoriesCreated; }

int ScriptedSpellService::Calls() const { return state_->calls; }

std::vector<std::string> ScriptedSpellService::SupportQueries() const {
  // The list is copied under the lock, so the caller can read it while other threads add to the
  // original. The other record getters work the same way.
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->supportQueries;
}

std::vector<std::string> ScriptedSpellService::CreatedCheckers() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->createdCheckers;
}

std::vector<platform::WideString> ScriptedSpellService::CheckedTexts() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->checkedTexts;
}

std::vector<std::string> ScriptedSpellService::SuggestQueries() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->suggestQueries;
}

std::vector<std::string> ScriptedSpellService::AddedWords() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->addedWords;
}

}  // namespace scripted
