#pragma once

#include <memory>

#include "spellchecker/spell_backend.h"

// A Windows spell-checking backend when COM initialised, the service's factory exists and
// SPELLCHECKER_PREFER_HUNSPELL is absent; a Hunspell backend otherwise. Never null.
std::unique_ptr<SpellBackend> CreateSpellBackend();
