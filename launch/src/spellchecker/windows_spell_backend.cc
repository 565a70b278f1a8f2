#include "spellchecker/windows_spell_backend.h"

#include <algorithm>
#include <cstddef>

#include "spellchecker/utf_conversion.h"
#include "spellchecker/windows_text_check_handle.h"

thread_local std::int32_t WindowsSpellBackend::liveWindowsBackends = 0;
thread_local bool WindowsSpellBackend::comInitFailed = false;

namespace {

// Walks an enumerator one string at a time while Next answers S_OK, converting each string to
// UTF-8 and freeing it. Any other answer, the end or a failure, ends the walk.
std::vector<std::string> ReadStrings(IEnumString* strings) {
  std::vector<std::string> list;
  for (;;) {
    LPOLESTR raw = nullptr;
    if (strings->Next(1, &raw, nullptr) != S_OK) break;
    const platform::CoTaskMemString string(raw);
    list.push_back(string ? Utf16ToUtf8(platform::WideString(string.get())) : std::string());
  }
  return list;
}

}  // namespace

WindowsSpellBackend::WindowsSpellBackend() {
  if (++liveWindowsBackends == 1) {
    comInitFailed = FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (comInitFailed) return;
  }
  if (FAILED(CoCreateInstance(CLSID_SpellCheckerFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_ISpellCheckerFactory, spellCheckerFactory.PutVoid()))) {
    spellCheckerFactory.Reset();
  }
  if (FAILED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IGlobalInterfaceTable, globalInterfaceTable.PutVoid()))) {
    globalInterfaceTable.Reset();
  }
  mutexInitialized = uv_mutex_init(&mutex) == 0;
}

WindowsSpellBackend::~WindowsSpellBackend() {
  // Nothing else may use a backend that is being destroyed: no lock.
  if (checkerCookie != 0) {
    if (globalInterfaceTable) globalInterfaceTable->RevokeInterfaceFromGlobal(checkerCookie);
    checkerCookie = 0;
  }
  // Every reference goes back before COM may be uninitialised below.
  spellChecker.Reset();
  spellCheckerFactory.Reset();
  globalInterfaceTable.Reset();
  if (mutexInitialized) uv_mutex_destroy(&mutex);
  if (--liveWindowsBackends == 0 && !comInitFailed) {
    CoUninitialize();
  }
}

bool WindowsSpellBackend::SetDictionary(const std::string& language, const std::string&) {
  if (!spellCheckerFactory) return false;

  // The current dictionary goes first, whatever the outcome.
  if (checkerCookie != 0) {
    ScopedMutexLock lock(&mutex);
    globalInterfaceTable->RevokeInterfaceFromGlobal(checkerCookie);
    checkerCookie = 0;
  }
  spellChecker.Reset();

  std::string tag = language;
  std::replace(tag.begin(), tag.end(), '_', '-');
  const platform::WideString wideTag = Utf8ToUtf16(tag);

  BOOL supported = FALSE;
  if (FAILED(spellCheckerFactory->IsSupported(wideTag.c_str(), &supported)) || !supported) {
    return false;
  }
  if (FAILED(spellCheckerFactory->CreateSpellChecker(wideTag.c_str(), spellChecker.Put())) ||
      !spellChecker) {
    spellChecker.Reset();
    return false;
  }

  platform::ComPtr<IUnknown> unknown;
  if (FAILED(spellChecker->QueryInterface(IID_IUnknown, unknown.PutVoid())) || !unknown) {
    spellChecker.Reset();
    return false;
  }

  // Without a table, or without a mutex to guard the cookie, the checker cannot be registered.
  // The cookie is kept only from a successful registration, so that a non-zero cookie always
  // names one.
  HRESULT registered = E_FAIL;
  if (globalInterfaceTable && mutexInitialized) {
    ScopedMutexLock lock(&mutex);
    DWORD cookie = 0;
    registered =
        globalInterfaceTable->RegisterInterfaceInGlobal(unknown.Get(), IID_ISpellChecker, &cookie);
    if (SUCCEEDED(registered)) checkerCookie = cookie;
  }
  unknown.Reset();

  if (SUCCEEDED(registered) && checkerCookie != 0) return true;
  spellChecker.Reset();
  return false;
}

std::vector<std::string> WindowsSpellBackend::GetAvailableDictionaries(const std::string&) {
  if (!spellCheckerFactory) return {};
  platform::ComPtr<IEnumString> languages;
  if (FAILED(spellCheckerFactory->get_SupportedLanguages(languages.Put())) || !languages) {
    return {};
  }
  return ReadStrings(languages.Get());
}

std::vector<std::string> WindowsSpellBackend::GetCorrectionsForMisspelling(
    const std::string& word) {
  if (!spellChecker) return {};
  platform::ComPtr<IEnumString> suggestions;
  const HRESULT hr = spellChecker->Suggest(Utf8ToUtf16(word).c_str(), suggestions.Put());
  if (FAILED(hr) || hr == S_FALSE || !suggestions) return {};
  return ReadStrings(suggestions.Get());
}

bool WindowsSpellBackend::IsMisspelled(const std::string& word) {
  if (!spellChecker) return false;
  platform::ComPtr<IEnumSpellingError> errors;
  if (FAILED(spellChecker->Check(Utf8ToUtf16(word).c_str(), errors.Put())) || !errors) {
    return false;
  }
  platform::ComPtr<ISpellingError> error;
  return errors->Next(error.Put()) == S_OK;
}

bool WindowsSpellBackend::IsHunspell() { return false; }

std::vector<MisspellingSpan> WindowsSpellBackend::FindMisspellings(
    const platform::WideChar* text, std::uint64_t length) {
  return FindMisspellingsWithChecker(spellChecker.Get(), text, length);
}

std::vector<MisspellingSpan> WindowsSpellBackend::FindMisspellingsWithChecker(
    ISpellChecker* checker, const platform::WideChar* text, std::uint64_t length) {
  std::vector<MisspellingSpan> spans;
  if (checker == nullptr) return spans;

  // The service reads up to a NUL: the copy ends with one, and a NUL inside ends it earlier.
  const platform::WideString copy =
      length == 0 ? platform::WideString()
                  : platform::WideString(text, static_cast<std::size_t>(length));
  platform::ComPtr<IEnumSpellingError> errors;
  if (FAILED(checker->Check(copy.c_str(), errors.Put())) || !errors) return spans;

  for (;;) {
    platform::ComPtr<ISpellingError> error;
    if (errors->Next(error.Put()) != S_OK || !error) break;
    ULONG start = 0;
    ULONG count = 0;
    error->get_StartIndex(&start);
    error->get_Length(&count);
    spans.push_back(MisspellingSpan{static_cast<std::uint64_t>(start),
                                    static_cast<std::uint64_t>(start) +
                                        static_cast<std::uint64_t>(count)});
  }
  return spans;
}

void WindowsSpellBackend::Add(const std::string& word) {
  if (!spellChecker) return;
  spellChecker->Add(Utf8ToUtf16(word).c_str());
}

void WindowsSpellBackend::Remove(const std::string&) {}

std::unique_ptr<TextCheckHandle> WindowsSpellBackend::CreateTextCheckHandle() {
  // Without a mutex nothing was ever registered (SetDictionary), so the cookie is 0.
  DWORD cookie = 0;
  if (mutexInitialized) {
    ScopedMutexLock lock(&mutex);
    cookie = checkerCookie;
  }
  return std::make_unique<WindowsTextCheckHandle>(this, cookie);
}

bool WindowsSpellBackend::IsUsable() const { return !comInitFailed && spellCheckerFactory; }

uv_mutex_t* WindowsSpellBackend::GetMutex() { return &mutex; }

std::int32_t WindowsSpellBackend::LiveWindowsBackends() { return liveWindowsBackends; }

bool WindowsSpellBackend::ComInitFailed() { return comInitFailed; }
