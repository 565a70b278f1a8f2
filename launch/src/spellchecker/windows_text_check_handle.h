// The text-check handle of the Windows spell backend.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com_ptr.h"
#include "platform/win32.h"
#include "spellchecker/spell_backend.h"

class WindowsSpellBackend;

// Checks text with a checker of its own: the one its owner had registered under `cookie` when
// the handle was made, fetched from the global interface table after the handle has initialised
// COM on its thread. It keeps answering for that language whatever the owner loads later, and
// uses nothing of the owner after construction. It must be used and deleted on the thread that
// made it.
class WindowsTextCheckHandle : public TextCheckHandle {
 public:
  WindowsTextCheckHandle(WindowsSpellBackend* owner, DWORD cookie);
  ~WindowsTextCheckHandle() override;

  std::vector<MisspellingSpan> CheckText(const platform::WideChar* text,
                                         std::uint64_t length) override;

 private:
  // The handle's own CoInitializeEx; CO_E_NOTINITIALIZED while it made none.
  HRESULT comInitResult = CO_E_NOTINITIALIZED;
  platform::ComPtr<ISpellChecker> spellChecker;  // null: no checker
};
