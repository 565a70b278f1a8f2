#pragma once

#include <memory>

#include "spellchecker/spell_backend.h"

// The backend of a Spellchecker construction: a Windows spell-checking backend when COM
// initialised, the service's factory exists and Hunspell is not preferred; a Hunspell backend
// otherwise. Never null. The preference is also left in the process environment, as
// SPELLCHECKER_PREFER_HUNSPELL set to "true" or removed.
std::unique_ptr<SpellBackend> CreateSpellBackend(bool preferHunspell);
