/*
 * Text checks pass through a handle to its backend at call time, so dictionary changes reach
 * existing handles.
 */
#include "spellchecker/spell_backend.h"

std::unique_ptr<TextCheckHandle> SpellBackend::CreateTextCheckHandle() {
  return std::make_unique<TextCheckHandle>(this);
}

std::vector<MisspellingSpan> TextCheckHandle::CheckText(const platform::WideChar* text,
                                                        std::uint64_t length) {
  return backend->FindMisspellings(text, length);
}
