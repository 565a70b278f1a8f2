#include "spellchecker/spell_backend_factory.h"

#include <cstdlib>

#include "spellchecker/hunspell_backend.h"
#include "spellchecker/windows_spell_backend.h"

std::unique_ptr<SpellBackend> CreateSpellBackend() {
  // The Windows backend is always made first; only then is the preference read, so choosing
  // Hunspell still initialises and releases COM when no other Windows backend lives.
  auto windows = std::make_unique<WindowsSpellBackend>();
  if (windows->IsUsable() && std::getenv("SPELLCHECKER_PREFER_HUNSPELL") == nullptr) {
    return windows;
  }
  windows.reset();
  return std::make_unique<HunspellBackend>();
}
