// HunspellBackend::FindMisspellings on arbitrary UTF-16 text, with the fixture en_US dictionary
// (it knows hello, world, well and don't; every other word is misspelled, so most words are
// reported). The input's bytes, two at a time (little-endian), are the text's code units.
//
// Every span must lie inside the text, with the unit that ended its word inside it too; be
// non-empty; come after the previous one without touching it; be short enough for the word
// buffer (255 bytes of UTF-8, at least one byte per unit); and name a word that IsMisspelled
// judges misspelled.
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "spellchecker/hunspell_backend.h"
#include "spellchecker/utf_conversion.h"

namespace {

HunspellBackend& Backend() {
  static HunspellBackend backend;
  static const bool loaded = backend.SetDictionary("en_US", LAUNCH_FIXTURES_DIR "/hunspell");
  FUZZ_CHECK(loaded, "the fixture dictionary %s/hunspell/en_US.dic did not load",
             LAUNCH_FIXTURES_DIR);
  return backend;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HunspellBackend& backend = Backend();
  const std::size_t length = size / 2;
  // Exactly `length` units: a read past the counted text is an ASan report.
  std::unique_ptr<platform::WideChar[]> text(new platform::WideChar[length]);
  for (std::size_t i = 0; i < length; ++i) {
    text[i] = static_cast<platform::WideChar>(data[2 * i] | (data[2 * i + 1] << 8));
  }

  const std::vector<MisspellingSpan> spans = backend.FindMisspellings(text.get(), length);
  std::uint64_t previousEnd = 0;
  for (std::size_t k = 0; k < spans.size(); ++k) {
    const MisspellingSpan& span = spans[k];
    FUZZ_CHECK(span.start < span.end, "span %zu is [%" PRIu64 ", %" PRIu64 ")", k, span.start,
               span.end);
    FUZZ_CHECK(span.end < length, "span %zu ends at %" PRIu64 " in a text of %zu units", k,
               span.end, length);
    FUZZ_CHECK(k == 0 || span.start > previousEnd,
               "span %zu starts at %" PRIu64 ", the one before ended at %" PRIu64, k, span.start,
               previousEnd);
    FUZZ_CHECK(span.end - span.start <= 255, "span %zu has %" PRIu64 " units", k,
               span.end - span.start);
    const platform::WideString word(text.get() + span.start, text.get() + span.end);
    FUZZ_CHECK(backend.IsMisspelled(Utf16ToUtf8(word)),
               "span %zu [%" PRIu64 ", %" PRIu64 ") names a word the dictionary knows", k,
               span.start, span.end);
    previousEnd = span.end;
  }
  return 0;
}
