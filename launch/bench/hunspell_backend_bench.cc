// The Hunspell backend against the library called directly, on the system's en_US.
//
//   IsMisspelled       per word, against a loop of Hunspell::spell over the same words
//   FindMisspellings   per code unit of a long text, against a loop of Hunspell::spell over the
//                      same words split beforehand (spans collected the same way)
//   FromUtf8           per word, the conversion of Polish words into ISO 8859-2 that an 8-bit
//                      dictionary costs each word, against copying the same UTF-8 bytes
//
// Every allocation in the process is counted (the global operator new below; nothing here is
// over-aligned), the library's own too: the backend's share is the difference between a
// benchmark and its baseline.
#include <benchmark/benchmark.h>
#include <hunspell.hxx>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "spellchecker/dictionary_encoding.h"
#include "spellchecker/hunspell_backend.h"

// --- Allocation count --------------------------------------------------------------------------

namespace {
// The benchmarks run on one thread: a plain relaxed load and store, no locked add, so that
// counting costs both sides of a comparison next to nothing.
std::atomic<std::uint64_t> allocations{0};

void* Allocate(std::size_t size) {
  allocations.store(allocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// --- Text and words ------------------------------------------------------------------------------

const std::string kDictionaryDir = LAUNCH_SYSTEM_DICTIONARY_DIR;

// Plain English with a few misspellings; ASCII letters, apostrophes inside words, spaces and
// punctuation only, so that the simple split below finds exactly the backend's words.
const char kParagraph[] =
    "The harbour was quiet when the first boats came back, and nobody on the pier could "
    "say why the nets were empty. Old Maren, who had fished these waters for fourty years, "
    "said the current had turned early and the fish had gone with it. Her grandson didn't "
    "believe her. He had read that the water was warmer every summer, and that the shoals "
    "moved north to find the cold they needed. They argued about it over supper, while the "
    "radio played songs that neither of them liked. In the morning the wind had changed, "
    "the sky was clear, and the gulls were circling over the reef again. Maren took that as "
    "a sign; her grandson took it as a coincidence. Both of them went out anyway, because "
    "the rent was due on friday and the fish market doesn't wait for anyone's theory. By "
    "noon the hold was half full, and the arguement was forgotten until the next bad week, "
    "when it would begin again exactly where they had left it, word for word, as it "
    "allways did. ";

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct Word {
  std::string text;
  std::uint64_t start;
  std::uint64_t end;
};

std::vector<Word> SplitWords(const std::string& text) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsAsciiLetter(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() &&
           (IsAsciiLetter(text[i]) ||
            (text[i] == '\'' && i + 1 < text.size() && IsAsciiLetter(text[i + 1])))) {
      ++i;
    }
    words.push_back({text.substr(start, i - start), start, i});
  }
  return words;
}

struct Corpus {
  std::string paragraphText;
  std::vector<std::string> paragraphWords;
  std::string longText;
  platform::WideString longWide;  // longText as UTF-16, with the terminating NUL counted
  std::vector<Word> longWords;
};

const Corpus& TheCorpus() {
  static const Corpus corpus = [] {
    Corpus c;
    c.paragraphText = kParagraph;
    for (const Word& w : SplitWords(c.paragraphText)) c.paragraphWords.push_back(w.text);
    while (c.longText.size() < 128 * 1024) c.longText += c.paragraphText;
    c.longWide.assign(c.longText.begin(), c.longText.end());
    c.longWide.push_back(0);
    c.longWords = SplitWords(c.longText);
    return c;
  }();
  return corpus;
}

Hunspell& RawDictionary() {
  static Hunspell dictionary((kDictionaryDir + "/en_US.aff").c_str(),
                             (kDictionaryDir + "/en_US.dic").c_str());
  return dictionary;
}

HunspellBackend& Backend() {
  static HunspellBackend backend;
  static const bool loaded = backend.SetDictionary("en_US", kDictionaryDir);
  if (!loaded) {
    std::fprintf(stderr, "%s/en_US.dic cannot be opened (Debian package hunspell-en-us)\n",
                 kDictionaryDir.c_str());
    std::exit(1);
  }
  return backend;
}

std::vector<MisspellingSpan> PreSplitCheck(Hunspell& dictionary, const std::vector<Word>& words) {
  std::vector<MisspellingSpan> spans;
  for (const Word& w : words) {
    if (!dictionary.spell(w.text)) spans.push_back({w.start, w.end});
  }
  return spans;
}

// The two ways of checking the long text must find the same words.
void CheckSameResults() {
  const Corpus& c = TheCorpus();
  const std::vector<MisspellingSpan> backend =
      Backend().FindMisspellings(c.longWide.data(), c.longWide.size());
  const std::vector<MisspellingSpan> baseline = PreSplitCheck(RawDictionary(), c.longWords);
  bool same = backend.size() == baseline.size() && !backend.empty();
  for (std::size_t i = 0; same && i < backend.size(); ++i) {
    same = backend[i].start == baseline[i].start && backend[i].end == baseline[i].end;
  }
  if (!same) {
    std::fprintf(stderr, "FindMisspellings and the pre-split loop disagree (%zu and %zu spans)\n",
                 backend.size(), baseline.size());
    std::exit(1);
  }
}

// --- Benchmarks --------------------------------------------------------------------------------

// Each benchmark times the backend and its baseline back to back in every iteration, in turns
// of which goes first, so that the machine's changing speed falls on both sides alike.
struct Side {
  double seconds = 0;
  std::uint64_t allocations = 0;
};

template <typename Work>
void Measure(Side& side, Work&& work) {
  const std::uint64_t before = allocations.load(std::memory_order_relaxed);
  const auto start = std::chrono::steady_clock::now();
  work();
  const auto stop = std::chrono::steady_clock::now();
  side.allocations += allocations.load(std::memory_order_relaxed) - before;
  side.seconds += std::chrono::duration<double>(stop - start).count();
}

template <typename Backend, typename Baseline>
void RunPair(benchmark::State& state, Backend&& backend, Baseline&& baseline, double units,
             double words) {
  Side ours, theirs;
  bool oursFirst = true;
  for (auto _ : state) {
    if (oursFirst) {
      Measure(ours, backend);
      Measure(theirs, baseline);
    } else {
      Measure(theirs, baseline);
      Measure(ours, backend);
    }
    oursFirst = !oursFirst;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ns/unit"] = ours.seconds * 1e9 / (n * units);
  state.counters["base ns/unit"] = theirs.seconds * 1e9 / (n * units);
  state.counters["ratio"] = ours.seconds / theirs.seconds;
  state.counters["allocs/word"] = static_cast<double>(ours.allocations) / (n * words);
  state.counters["base allocs/word"] = static_cast<double>(theirs.allocations) / (n * words);
  state.counters["own allocs/call"] =
      (static_cast<double>(ours.allocations) - static_cast<double>(theirs.allocations)) / n;
}

// Units are words here: HunspellBackend::IsMisspelled against Hunspell::spell on the word list.
void BM_IsMisspelled(benchmark::State& state) {
  const std::vector<std::string>& words = TheCorpus().paragraphWords;
  HunspellBackend& backend = Backend();
  Hunspell& dictionary = RawDictionary();
  const auto count = static_cast<double>(words.size());
  RunPair(
      state,
      [&] {
        for (const std::string& word : words) benchmark::DoNotOptimize(backend.IsMisspelled(word));
      },
      [&] {
        for (const std::string& word : words) benchmark::DoNotOptimize(dictionary.spell(word));
      },
      count, count);
}

// Units are UTF-16 code units of the long text: FindMisspellings against the pre-split loop.
void BM_FindMisspellings(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  HunspellBackend& backend = Backend();
  Hunspell& dictionary = RawDictionary();
  RunPair(
      state,
      [&] {
        benchmark::DoNotOptimize(backend.FindMisspellings(c.longWide.data(), c.longWide.size()));
      },
      [&] { benchmark::DoNotOptimize(PreSplitCheck(dictionary, c.longWords)); },
      static_cast<double>(c.longWide.size()), static_cast<double>(c.longWords.size()));
}

// Polish words in UTF-8, most with letters beyond ASCII.
const char* const kPolishWords[] = {
    "źródło", "zażółć", "gęślą", "jaźń",    "wiosną", "łąka",   "pszczoła", "miód",  "ścieżka",
    "górą",   "rzeka",  "płynie", "między", "drzewa", "słońce", "świeci",   "nad",   "ogród",
    "dzień",  "będzie", "ciepły", "wieczór", "cisza", "księżyc", "gwiazdy", "nocą",  "żółty",
};

// Units are words: the conversion into the dictionary's set against a copy of the UTF-8 bytes.
void BM_FromUtf8(benchmark::State& state) {
  const std::optional<DictionaryEncoding> set = DictionaryEncoding::ForSet("ISO8859-2");
  if (!set) {
    state.SkipWithError("no conversion for ISO8859-2 here");
    return;
  }
  std::vector<std::string> words(std::begin(kPolishWords), std::end(kPolishWords));
  std::string out;
  RunPair(
      state,
      [&] {
        for (const std::string& word : words) {
          benchmark::DoNotOptimize(set->FromUtf8(word.data(), word.size(), out));
        }
      },
      [&] {
        for (const std::string& word : words) {
          out.assign(word);
          benchmark::DoNotOptimize(out.data());
        }
      },
      static_cast<double>(words.size()), static_cast<double>(words.size()));
}

constexpr int kRepetitions = 10;
BENCHMARK(BM_IsMisspelled)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_FindMisspellings)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_FromUtf8)->Repetitions(kRepetitions)->ReportAggregatesOnly();

// --- Summary ---------------------------------------------------------------------------------

// The console output, and the median counters kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      std::map<std::string, double>& m = medians[run.run_name.function_name];
      for (const auto& [name, counter] : run.counters) m[name] = counter.value;
    }
  }

  std::map<std::string, std::map<std::string, double>> medians;
};

void PrintSummary(const SummaryReporter& reporter) {
  const auto is = reporter.medians.find("BM_IsMisspelled");
  const auto find = reporter.medians.find("BM_FindMisspellings");
  if (is == reporter.medians.end() || find == reporter.medians.end()) return;  // filtered out
  std::map<std::string, double> w = is->second;
  std::map<std::string, double> t = find->second;

  const Corpus& c = TheCorpus();
  std::printf("\nSummary (medians of %d repetitions; en_US from %s)\n", kRepetitions,
              kDictionaryDir.c_str());
  std::printf("  word list %zu words; long text %zu code units, %zu words\n",
              c.paragraphWords.size(), c.longWide.size(), c.longWords.size());
  std::printf("  IsMisspelled      %8.1f ns/word   Hunspell::spell loop %8.1f ns/word   "
              "ratio %.3f (goal <= 1.05)\n",
              w["ns/unit"], w["base ns/unit"], w["ratio"]);
  std::printf("  FindMisspellings  %8.2f ns/unit   pre-split spell loop %8.2f ns/unit   "
              "ratio %.3f (goal <= 1.10)\n",
              t["ns/unit"], t["base ns/unit"], t["ratio"]);
  std::printf("  allocations per word: IsMisspelled %.4f, Hunspell::spell loop %.4f "
              "(the library's own)\n",
              w["allocs/word"], w["base allocs/word"]);
  std::printf("  allocations per word: FindMisspellings %.4f, pre-split spell loop %.4f; "
              "FindMisspellings' own: %+.1f per call, %.6f per word\n",
              t["allocs/word"], t["base allocs/word"], t["own allocs/call"],
              t["own allocs/call"] / static_cast<double>(c.longWords.size()));
  const auto convert = reporter.medians.find("BM_FromUtf8");
  if (convert == reporter.medians.end()) return;
  std::map<std::string, double> u = convert->second;
  std::printf("  FromUtf8 (Polish, ISO 8859-2) %6.1f ns/word   a copy of the UTF-8 %6.1f ns/word;"
              " allocations per word %.4f and %.4f\n",
              u["ns/unit"], u["base ns/unit"], u["allocs/word"], u["base allocs/word"]);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CheckSameResults();
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintSummary(reporter);
  return 0;
}
