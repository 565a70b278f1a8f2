#include "spellchecker/spell_backend_factory.h"

#include "platform/process.h"
#include "spellchecker/hunspell_backend.h"
#include "spellchecker/windows_spell_backend.h"

std::unique_ptr<SpellBackend> CreateSpellBackend(bool preferHunspell) {
  constexpr char kPreferHunspell[] = "SPELLCHECKER_PREFER_HUNSPELL";
  if (preferHunspell) {
    platform::SetEnvironmentValue(kPreferHunspell, "true");
  } else {
    platform::RemoveEnvironmentValue(kPreferHunspell);
  }
  // The Windows backend is always made first, so choosing Hunspell still initialises and
  // releases COM when no other Windows backend of this thread lives. The choice is this call's
  // own: another thread may rewrite the variable while the service's factory is being made.
  auto windows = std::make_unique<WindowsSpellBackend>();
  if (windows->IsUsable() && !preferHunspell) return windows;
  windows.reset();
  return std::make_unique<HunspellBackend>();
}
