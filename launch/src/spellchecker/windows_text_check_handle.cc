/*
 * Fetches a checker for one thread out of the process-wide interface table and hands it to the
 * shared checking routine. A construction step that fails leaves the checker null, and CheckText
 * then answers with no spans.
 */
#include "spellchecker/windows_text_check_handle.h"

#include "spellchecker/windows_spell_backend.h"

WindowsTextCheckHandle::WindowsTextCheckHandle(WindowsSpellBackend* owner, DWORD cookie)
    : TextCheckHandle(owner) {
  if (cookie == 0) return;  // the owner had no checker

  comInitResult = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(comInitResult)) return;

  // A table reference of the handle's own, in the handle's apartment.
  platform::ComPtr<IGlobalInterfaceTable> table;
  if (FAILED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IGlobalInterfaceTable, table.PutVoid())) ||
      !table) {
    return;
  }
  {
    // The owner's mutex keeps SetDictionary from revoking the cookie during the fetch; a cookie
    // revoked before it makes the fetch fail.
    ScopedMutexLock lock(owner->GetMutex());
    if (FAILED(table->GetInterfaceFromGlobal(cookie, IID_ISpellChecker,
                                             spellChecker.PutVoid()))) {
      spellChecker.Reset();
    }
  }
}

WindowsTextCheckHandle::~WindowsTextCheckHandle() {
  // The checker goes back before COM is uninitialised.
  spellChecker.Reset();
  // S_FALSE counts as success too and needs its own CoUninitialize.
  if (SUCCEEDED(comInitResult)) CoUninitialize();
}

std::vector<MisspellingSpan> WindowsTextCheckHandle::CheckText(const platform::WideChar* text,
                                                               std::uint64_t length) {
  return WindowsSpellBackend::FindMisspellingsWithChecker(spellChecker.Get(), text, length);
}
