// Hunspell called directly on a word list, the baseline of the JavaScript benchmark:
//   launch_raw_hunspell <dictionary dir> <words file> <rounds> <suggest words>
// Prints one JSON object: load time, resident memory the dictionary added, and the time per word
// of Hunspell::spell and Hunspell::suggest, looped the way the JavaScript side loops.
#include <hunspell.hxx>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The second number in statm is the resident set in pages, hence the multiplication by the page
// size: 2560 pages of 4096 bytes give 10.0. A file that cannot be opened or parsed counts as 0.
double ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <dictionary dir> <words file> <rounds> <suggest words>\n", argv[0]);
    return 2;
  }
  const std::string directory = argv[1];
  std::vector<std::string> words;
  std::ifstream list(argv[2]);
  for (std::string word; std::getline(list, word);) {
    if (!word.empty()) words.push_back(word);
  }
  const int rounds = std::atoi(argv[3]);
  // A negative argument wraps to a huge count here; the bound on words.size() in the suggest loop
  // and the std::min after it bring it back to the list's length.
  const std::size_t suggestWords = static_cast<std::size_t>(std::atoi(argv[4]));
  // An unreadable or empty list ends here, as does a rounds argument that atoi turns into 0, so
  // the divisions by rounds and by the word count below are never by zero.
  if (words.empty() || rounds <= 0) return 2;

  // Taken after the word list is in memory, so that the difference leaves the list out.
  const double rssBefore = ResidentMegabytes();
  auto start = std::chrono::steady_clock::now();
  auto dictionary = std::make_unique<Hunspell>((directory + "/en_US.aff").c_str(),
                                               (directory + "/en_US.dic").c_str());
  const double loadSeconds = Since(start);
  const double rssAdded = ResidentMegabytes() - rssBefore;

  // The sum is printed at the end, which keeps the spell results in use. It covers all rounds and
  // is divided by them there: 3 rounds with 4 misspelled words each sum to 12 and print 4.
  std::size_t misspelled = 0;
  start = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round) {
    for (const std::string& word : words) misspelled += dictionary->spell(word) ? 0 : 1;
  }
  const double spellSeconds = Since(start);

  std::size_t suggestions = 0;
  start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < suggestWords && i < words.size(); ++i) {
    suggestions += dictionary->suggest(words[i]).size();
  }
  const double suggestSeconds = Since(start);
  const std::size_t suggested = std::min(suggestWords, words.size());

  std::printf(
      "{\"loadSeconds\":%.6f,\"rssMB\":%.2f,\"checkNsPerWord\":%.2f,\"suggestUsPerWord\":%.2f,"
      "\"misspelled\":%zu,\"suggestions\":%zu}\n",
      loadSeconds, rssAdded, spellSeconds * 1e9 / (static_cast<double>(rounds) * words.size()),
      suggestSeconds * 1e6 / static_cast<double>(suggested), misspelled / rounds, suggestions);
  return 0;
}
