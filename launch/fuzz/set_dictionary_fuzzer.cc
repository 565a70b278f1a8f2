// HunspellBackend::SetDictionary with arbitrary language and directory strings: nothing outside
// the named directory is ever opened. A recorder on the C library's open calls lists every path
// opened while SetDictionary runs.
//
// Input: byte 0 picks the directory (the fixture dictionaries, the fixtures with a suffix from
// the input, or the input alone), byte 1 the length of the language, then the language's bytes,
// then the rest of the directory's.
//
// A language holding "/", "\", ":" or a NUL, or a directory holding a NUL, opens nothing and
// answers false. Any other pair opens <directory>/<name>.dic first (the language with every "-"
// as "_"), and every path it opens is <directory>/<file> with no "/" in <file>. A false answer
// leaves no dictionary.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "open_recorder.h"
#include "spellchecker/hunspell_backend.h"

namespace {

const std::string kFixtures = LAUNCH_FIXTURES_DIR "/hunspell";

std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      out += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    }
  }
  return out;
}

// The recorder must see the C++ runtime's opens (the library reads its files with streams), or
// every check below would pass on an empty record.
bool RecorderSeesStreams() {
  const std::string probe = kFixtures + "/en_US.aff";
  fuzz::StartRecordingOpens();
  { std::ifstream stream(probe); }
  const std::vector<std::string> opened = fuzz::StopRecordingOpens();
  return opened.size() == 1 && opened.front() == probe;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool recorderWorks = RecorderSeesStreams();
  FUZZ_CHECK(recorderWorks, "the open recorder does not see a std::ifstream open");
  if (size < 2) return 0;
  const char* rest = reinterpret_cast<const char*>(data + 2);
  const std::size_t restSize = size - 2;
  const std::size_t languageSize = data[1] < restSize ? data[1] : restSize;
  const std::string language(rest, languageSize);
  const std::string tail(rest + languageSize, restSize - languageSize);
  std::string directory;
  switch (data[0] % 3) {
    case 0: directory = kFixtures; break;
    case 1: directory = kFixtures + tail; break;
    default: directory = tail; break;
  }

  HunspellBackend backend;
  fuzz::StartRecordingOpens();
  const bool loaded = backend.SetDictionary(language, directory);
  const std::vector<std::string> opened = fuzz::StopRecordingOpens();

  const std::string where =
      "language \"" + Printable(language) + "\", directory \"" + Printable(directory) + "\"";
  if (!loaded) {
    FUZZ_CHECK(!backend.IsMisspelled("zzzz"), "%s: answered false, kept a dictionary",
               where.c_str());
  }

  const bool refused = language.find_first_of(std::string("/\\:\0", 4)) != std::string::npos ||
                       directory.find('\0') != std::string::npos;
  if (refused) {
    FUZZ_CHECK(!loaded, "%s: loaded", where.c_str());
    FUZZ_CHECK(opened.empty(), "%s: opened %zu files, the first \"%s\"", where.c_str(),
               opened.size(), opened.empty() ? "" : Printable(opened.front()).c_str());
    return 0;
  }

  std::string name = language;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  const std::string dictionaryPath = directory + "/" + name + ".dic";
  FUZZ_CHECK(!opened.empty() && opened.front() == dictionaryPath,
             "%s: first opened \"%s\", not \"%s\"", where.c_str(),
             opened.empty() ? "(nothing)" : Printable(opened.front()).c_str(),
             Printable(dictionaryPath).c_str());
  const std::string prefix = directory + "/";
  for (const std::string& path : opened) {
    const bool inside = path.size() > prefix.size() &&
                        path.compare(0, prefix.size(), prefix) == 0 &&
                        path.find('/', prefix.size()) == std::string::npos;
    FUZZ_CHECK(inside, "%s: opened \"%s\", outside the directory", where.c_str(),
               Printable(path).c_str());
  }
  return 0;
}
