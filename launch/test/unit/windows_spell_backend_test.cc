/*
 * Exercises WindowsSpellBackend in two parts. The first follows COM initialisation as backends
 * come and go on one or two threads, reading the thread's apartment before, during and after,
 * since a missing or surplus CoUninitialize shows up there. The second runs dictionary loading,
 * checking, corrections and added words against the scripted service, whose switches make single
 * steps fail. Its fixture ends each test by requiring that no backend, COM object or string is
 * left over.
 */
#include "spellchecker/windows_spell_backend.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "com_test_support.h"
#include "scripted_spell_service.h"
#include "spellchecker/utf_conversion.h"

namespace {

using comtest::Apartment;
using comtest::CurrentApartment;
using comtest::ScopedComInit;
using platform::WideString;
using comtest::AsPairs;
using comtest::Spans;
using comtest::Wide;

// The two languages flag different words, so IsMisspelled tells which checker is in place: "teh"
// for English, "bonjuor" for French. The three suggestions for "teh" are not in alphabetical
// order, so a sorted result would be noticed.
std::vector<scripted::Language> Languages() {
  return {
      {"en-US", {"teh", "wrold"}, {{"teh", {"the", "ten", "tea"}}, {"wrold", {"world"}}}},
      {"fr-FR", {"bonjuor"}, {{"bonjuor", {"bonjour"}}}},
  };
}

// --- COM initialisation across backends (no service needed) -------------------------------------

class WindowsSpellBackendLifecycle : public ::testing::Test {
 protected:
  // The tests compare absolute counts and apartments, so they need a thread without COM and no
  // backend left from an earlier test. Otherwise a first CoInitializeEx would answer S_FALSE or
  // fail instead of entering a new apartment.
  void SetUp() override {
    ASSERT_EQ(WindowsSpellBackend::LiveWindowsBackends(), 0);
    ASSERT_EQ(CurrentApartment(), Apartment::kNone);
  }
  void TearDown() override { EXPECT_EQ(WindowsSpellBackend::LiveWindowsBackends(), 0); }
};

TEST_F(WindowsSpellBackendLifecycle, FirstBackendInitialisesAndLastUninitialises) {
  auto first = std::make_unique<WindowsSpellBackend>();
  EXPECT_EQ(WindowsSpellBackend::LiveWindowsBackends(), 1);
  EXPECT_FALSE(WindowsSpellBackend::ComInitFailed());
  EXPECT_EQ(CurrentApartment(), Apartment::kSingleThreaded);

  auto second = std::make_unique<WindowsSpellBackend>();
  EXPECT_EQ(WindowsSpellBackend::LiveWindowsBackends(), 2);
  // The backend that made the initialisation goes first. The balancing CoUninitialize must
  // therefore wait for the last backend on the thread, whichever that is, or the second would be
  // left without COM.
  first.reset();
  EXPECT_EQ(WindowsSpellBackend::LiveWindowsBackends(), 1);
  EXPECT_EQ(CurrentApartment(), Apartment::kSingleThreaded) << "the first destruction uninitialised";
  second.reset();
  // A second CoInitializeEx by the second backend would leave the thread in its apartment.
  EXPECT_EQ(CurrentApartment(), Apartment::kNone);
}

TEST_F(WindowsSpellBackendLifecycle, BackendDestroyedRightAfterConstructionBalances) {
  { WindowsSpellBackend backend; }
  EXPECT_EQ(CurrentApartment(), Apartment::kNone);
  { WindowsSpellBackend again; }
  EXPECT_EQ(CurrentApartment(), Apartment::kNone);
}

TEST_F(WindowsSpellBackendLifecycle, ApartmentModelFailureMakesEveryLiveBackendUnusable) {
  {
    // A backend asks for a single-threaded apartment, so a thread already in the multithreaded one
    // makes its CoInitializeEx fail with RPC_E_CHANGED_MODE.
    ScopedComInit multithreaded(COINIT_MULTITHREADED);
    ASSERT_EQ(multithreaded.result(), S_OK);
    scripted::ScriptedSpellService service(Languages());
    ASSERT_EQ(service.Registration(), S_OK);

    auto failed = std::make_unique<WindowsSpellBackend>();
    EXPECT_TRUE(WindowsSpellBackend::ComInitFailed());
    EXPECT_FALSE(failed->IsUsable());
    EXPECT_EQ(service.FactoriesCreated(), 0) << "construction went on after the failure";
    EXPECT_FALSE(failed->SetDictionary("en-US", ""));
    EXPECT_TRUE(failed->GetAvailableDictionaries("").empty());

    // Made while the failed one lives: it creates its factory, yet is not usable.
    auto later = std::make_unique<WindowsSpellBackend>();
    EXPECT_EQ(service.FactoriesCreated(), 1);
    EXPECT_FALSE(later->IsUsable());

    // Both backends go while the test's own initialisation is still open. A failed CoInitializeEx
    // must not be balanced: a CoUninitialize here would close the thread's only initialisation,
    // and the check below would find no apartment.
    later.reset();
    failed.reset();
    // No CoUninitialize: the thread's own initialisation still stands.
    EXPECT_EQ(CurrentApartment(), Apartment::kMultithreaded);
    EXPECT_EQ(service.LiveObjects(), 0);
  }
  EXPECT_EQ(CurrentApartment(), Apartment::kNone);

  // After all died, the next construction initialises anew and records the new outcome.
  auto next = std::make_unique<WindowsSpellBackend>();
  EXPECT_FALSE(WindowsSpellBackend::ComInitFailed());
  EXPECT_EQ(CurrentApartment(), Apartment::kSingleThreaded);
  next.reset();
  EXPECT_EQ(CurrentApartment(), Apartment::kNone);
}

// --- COM initialisation is each thread's own --------------------------------------------------

using comtest::Steps;

// Main thread: backend A lives while thread T, which its host put in the multithreaded
// apartment, makes backend B; A goes first, then B. Neither may touch the other thread's COM.
TEST_F(WindowsSpellBackendLifecycle, BackendsOnTwoThreadsLeaveEachThreadAsItWas) {
  // The steps count up across both threads: 1 when A is made, 2 when B is made, 3 when A is gone,
  // 4 when B is gone. Each side waits for the other's number before it goes on, which fixes the
  // interleaving.
  Steps steps;
  // These start with values that the checks at the end reject, so a thread that gives up early at
  // an Await fails the test and does not pass by default.
  HRESULT hostInit = E_FAIL;
  bool usableOnT = true;
  Apartment tAfterAll = Apartment::kNone;
  std::thread t([&] {
    ScopedComInit host(COINIT_MULTITHREADED);
    hostInit = host.result();
    if (!steps.Await(1)) return;
    auto b = std::make_unique<WindowsSpellBackend>();  // its CoInitializeEx: the other model
    usableOnT = b->IsUsable();
    steps.Done();
    if (!steps.Await(3)) return;
    b.reset();
    tAfterAll = CurrentApartment();
    steps.Done();
  });
  auto a = std::make_unique<WindowsSpellBackend>();
  steps.Done();
  ASSERT_TRUE(steps.Await(2));
  a.reset();
  const Apartment mainAfterA = CurrentApartment();
  steps.Done();
  ASSERT_TRUE(steps.Await(4));
  t.join();

  EXPECT_EQ(hostInit, S_OK);
  EXPECT_FALSE(usableOnT) << "a backend in a thread of the other model counted as usable";
  EXPECT_EQ(tAfterAll, Apartment::kMultithreaded) << "the host's initialisation of T was undone";
  EXPECT_EQ(mainAfterA, Apartment::kNone) << "A's initialisation of the main thread was never balanced";
}

// A backend made on a new thread while another thread's backend lives initialises COM there,
// and gives it back when it goes.
TEST_F(WindowsSpellBackendLifecycle, SecondThreadsBackendInitialisesItsOwnThread) {
  // A keeps the number of live backends above zero throughout, so a rule of initialising only for
  // the first backend in the process would leave B's thread without COM.
  auto a = std::make_unique<WindowsSpellBackend>();
  Apartment whileAlive = Apartment::kNone;
  Apartment afterwards = Apartment::kSingleThreaded;
  comtest::OnNewThread([&] {
    auto b = std::make_unique<WindowsSpellBackend>();
    whileAlive = CurrentApartment();
    b.reset();
    afterwards = CurrentApartment();
  });
  EXPECT_EQ(whileAlive, Apartment::kSingleThreaded) << "B runs on a thread without COM";
  EXPECT_EQ(afterwards, Apartment::kNone);
  EXPECT_EQ(CurrentApartment(), Apartment::kSingleThreaded) << "B's end touched A's thread";
  a.reset();
  EXPECT_EQ(CurrentApartment(), Apartment::kNone);
}

// A failed initialisation makes that thread's backends unusable, not another thread's.
TEST_F(WindowsSpellBackendLifecycle, FailureBelongsToTheThreadThatFailed) {
  ScopedComInit multithreaded(COINIT_MULTITHREADED);
  // Kept alive until the other thread is finished, so that its failure is still in force while the
  // second backend is made and used.
  auto failed = std::make_unique<WindowsSpellBackend>();
  ASSERT_FALSE(failed->IsUsable());
  bool usable = false;
  bool checks = false;
  comtest::OnNewThread([&] {
    ScopedComInit own(COINIT_APARTMENTTHREADED);
    scripted::ScriptedSpellService service(Languages());
    // A failing ASSERT returns from this lambda only. The two flags then stay false, and the
    // checks after it report the failure in the test itself.
    ASSERT_EQ(service.Registration(), S_OK);
    WindowsSpellBackend backend;
    usable = backend.IsUsable();
    checks = backend.SetDictionary("en-US", "") && backend.IsMisspelled("teh");
  });
  EXPECT_TRUE(usable) << "the main thread's failure made another thread's backend unusable";
  EXPECT_TRUE(checks);
  EXPECT_FALSE(failed->IsUsable());
  failed.reset();
  EXPECT_EQ(CurrentApartment(), Apartment::kMultithreaded);
}

// --- With the scripted service --------------------------------------------------------------------

// The service is registered from the thread's own single-threaded apartment, so the backends
// here see S_FALSE from their CoInitializeEx. Every reference and string must be back at the end.
class WindowsSpellBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(apartment_.result(), S_OK);
    ASSERT_EQ(service.Registration(), S_OK);
    ASSERT_EQ(service.SpyRegistration(), S_OK);
  }
  // Runs after the test body's locals are destroyed but before the fixture's members are, so the
  // backends are gone while the service can still be asked for its counts.
  void TearDown() override {
    EXPECT_EQ(WindowsSpellBackend::LiveWindowsBackends(), 0);
    EXPECT_EQ(service.LiveObjects(), 0) << "a reference was not given back";
    EXPECT_EQ(service.StringsOutstanding(), 0) << "a string was not freed with CoTaskMemFree";
  }

 private:
  // Declared before the service, so it is built first and destroyed last: registering and revoking
  // a class object both need COM initialised on the thread.
  ScopedComInit apartment_{COINIT_APARTMENTTHREADED};

 protected:
  scripted::ScriptedSpellService service{Languages()};
};

TEST_F(WindowsSpellBackendTest, WithoutDictionaryAnswersNothingAndCallsNoChecker) {
  WindowsSpellBackend backend;
  ASSERT_TRUE(backend.IsUsable());
  EXPECT_FALSE(backend.IsHunspell());

  const WideString text = Wide("teh wrold");
  EXPECT_FALSE(backend.IsMisspelled("teh"));
  EXPECT_TRUE(backend.GetCorrectionsForMisspelling("teh").empty());
  EXPECT_TRUE(backend.FindMisspellings(text.c_str(), text.size()).empty());
  backend.Add("teh");
  backend.Remove("teh");
  // Zero although the constructor has made a factory: the class object's CreateInstance is counted
  // apart, in FactoriesCreated, and calls of IUnknown's methods are not counted.
  EXPECT_EQ(service.Calls(), 0);

  // The languages need no dictionary, in the service's order; each string is freed.
  EXPECT_EQ(backend.GetAvailableDictionaries("."), (std::vector<std::string>{"en-US", "fr-FR"}));
  EXPECT_EQ(service.StringsHandedOut(), 2);
  EXPECT_EQ(service.StringsFreed(), 2);
}

TEST_F(WindowsSpellBackendTest, FailingLanguageListIsEmpty) {
  WindowsSpellBackend backend;
  service.failures().supportedLanguages = true;
  EXPECT_TRUE(backend.GetAvailableDictionaries("").empty());
}

TEST_F(WindowsSpellBackendTest, LanguageTagsUseHyphensAndTheDirectoryIsIgnored) {
  struct Case {
    const char* language;
    const char* directory;
    const char* asked;  // the tag the service is asked about
    bool loaded;
    const char* misspelledThen;  // misspelled in the language, when it loaded
  };
  const Case cases[] = {
      {"en_US", ".", "en-US", true, "teh"},
      {"en-US", "/no/such/directory", "en-US", true, "teh"},
      {"fr_FR", "", "fr-FR", true, "bonjuor"},
      {"xx_YY", ".", "xx-YY", false, "bonjuor"},
  };
  // One backend goes through all cases, so each call replaces the dictionary before it. In the
  // last case "bonjuor" would still be flagged if the French checker had survived the unsupported
  // tag.
  WindowsSpellBackend backend;
  for (const Case& c : cases) {
    EXPECT_EQ(backend.SetDictionary(c.language, c.directory), c.loaded) << c.language;
    ASSERT_FALSE(service.SupportQueries().empty());
    EXPECT_EQ(service.SupportQueries().back(), c.asked) << c.language;
    EXPECT_EQ(backend.IsMisspelled(c.misspelledThen), c.loaded) << c.language;
    EXPECT_FALSE(backend.IsHunspell());
  }
  // The unsupported tag made no checker.
  EXPECT_EQ(service.CreatedCheckers(), (std::vector<std::string>{"en-US", "en-US", "fr-FR"}));
}

TEST_F(WindowsSpellBackendTest, ReplacedDictionaryIsGoneBeforeTheNextIsTried) {
  WindowsSpellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en-US", ""));
  ASSERT_TRUE(backend.SetDictionary("fr-FR", ""));
  // Factory and one checker: the first checker was revoked from the table and released.
  EXPECT_EQ(service.LiveObjects(), 2);
  EXPECT_FALSE(backend.IsMisspelled("teh"));
  EXPECT_TRUE(backend.IsMisspelled("bonjuor"));

  // A failed change leaves no dictionary at all.
  EXPECT_FALSE(backend.SetDictionary("xx-YY", ""));
  EXPECT_EQ(service.LiveObjects(), 1);
  // Taken after the failed change, which itself asked the service about the tag. From here on the
  // count must not move, as there is no checker to call.
  const int calls = service.Calls();
  const WideString text = Wide("bonjuor teh");
  EXPECT_FALSE(backend.IsMisspelled("bonjuor"));
  EXPECT_TRUE(backend.GetCorrectionsForMisspelling("bonjuor").empty());
  EXPECT_TRUE(backend.FindMisspellings(text.c_str(), text.size()).empty());
  backend.Add("bonjuor");
  EXPECT_EQ(service.Calls(), calls);
  EXPECT_TRUE(service.AddedWords().empty());
}

TEST_F(WindowsSpellBackendTest, FailingStepLeavesNoDictionaryAndReleasesTheChecker) {
  struct Case {
    const char* step;
    std::function<void(scripted::Failures&)> fail;
  };
  const Case cases[] = {
      {"IsSupported", [](scripted::Failures& f) { f.isSupported = true; }},
      {"CreateSpellChecker", [](scripted::Failures& f) { f.createSpellChecker = true; }},
      {"QueryInterface", [](scripted::Failures& f) { f.queryUnknown = true; }},
      {"registration", [](scripted::Failures& f) { f.registration = true; }},
  };
  for (const Case& c : cases) {
    service.failures() = scripted::Failures();
    {
      WindowsSpellBackend backend;
      // A working English checker is loaded before the failure is switched on, so each case shows
      // both that the old checker is gone and that the new one did not take its place. In the last
      // two cases a French checker has already been made and must be released again.
      ASSERT_TRUE(backend.SetDictionary("en-US", "")) << c.step;
      c.fail(service.failures());
      EXPECT_FALSE(backend.SetDictionary("fr-FR", "")) << c.step;
      EXPECT_EQ(service.LiveObjects(), 1) << c.step << ": only the factory may be left";
      EXPECT_FALSE(backend.IsMisspelled("bonjuor")) << c.step;
      EXPECT_FALSE(backend.IsMisspelled("teh")) << c.step;
      // A handle made now has no checker either.
      const WideString text = Wide("teh bonjuor");
      EXPECT_TRUE(backend.CreateTextCheckHandle()->CheckText(text.c_str(), text.size()).empty())
          << c.step;
    }
    EXPECT_EQ(service.LiveObjects(), 0) << c.step;
  }
}

TEST_F(WindowsSpellBackendTest, FailedFactoryCreationMakesTheBackendUnusable) {
  service.failures().factoryCreation = true;
  WindowsSpellBackend backend;
  // Counts calls of CreateInstance, not successes, so the refused attempt is included.
  EXPECT_EQ(service.FactoriesCreated(), 1);
  EXPECT_FALSE(backend.IsUsable());
  EXPECT_FALSE(backend.SetDictionary("en-US", ""));
  EXPECT_TRUE(backend.GetAvailableDictionaries("").empty());
  EXPECT_TRUE(service.SupportQueries().empty());
}

TEST_F(WindowsSpellBackendTest, CorrectionsComeInTheServicesOrder) {
  WindowsSpellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en_US", ""));
  EXPECT_EQ(backend.GetCorrectionsForMisspelling("teh"),
            (std::vector<std::string>{"the", "ten", "tea"}));
  EXPECT_EQ(service.StringsFreed(), 3);
  EXPECT_TRUE(backend.GetCorrectionsForMisspelling("zzz").empty());
  EXPECT_EQ(service.SuggestQueries(), (std::vector<std::string>{"teh", "zzz"}));

  // S_FALSE means no suggestions: the enumerator that came with it is released unread.
  service.failures().suggestFalse = true;
  EXPECT_TRUE(backend.GetCorrectionsForMisspelling("teh").empty());
  // Still the three strings of the first query: reading the enumerator would have handed out more.
  // The two live objects are the factory and the checker.
  EXPECT_EQ(service.StringsHandedOut(), 3);
  EXPECT_EQ(service.LiveObjects(), 2);
}

TEST_F(WindowsSpellBackendTest, IsMisspelledAsksForOneErrorOfTheWholeText) {
  WindowsSpellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en-US", ""));
  EXPECT_TRUE(backend.IsMisspelled("teh"));
  EXPECT_FALSE(backend.IsMisspelled("the"));
  EXPECT_FALSE(backend.IsMisspelled(""));

  const int before = service.Calls();
  EXPECT_TRUE(backend.IsMisspelled("the teh wrold"));
  // The text holds two errors, but the first settles the answer. A second Next, or reading the
  // error's start or length, would raise the count above two.
  EXPECT_EQ(service.Calls() - before, 2) << "one Check and one Next";
  EXPECT_EQ(service.CheckedTexts().back(), Wide("the teh wrold"));

  service.failures().check = true;
  EXPECT_FALSE(backend.IsMisspelled("teh"));
  service.failures() = scripted::Failures();
  // Check succeeds this time and the very first Next fails. A failure in either step reads as not
  // misspelled.
  service.failures().nextFailsAfter = 0;
  EXPECT_FALSE(backend.IsMisspelled("teh"));
}

TEST_F(WindowsSpellBackendTest, AddedWordsAreAcceptedAndRemoveDoesNothing) {
  WindowsSpellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en-US", ""));
  backend.Add("teh");
  EXPECT_EQ(service.AddedWords(), (std::vector<std::string>{"teh"}));
  EXPECT_FALSE(backend.IsMisspelled("teh"));

  const int calls = service.Calls();
  backend.Remove("teh");
  // The service hears nothing of the removal, so the word added above stays accepted.
  EXPECT_EQ(service.Calls(), calls);
  EXPECT_FALSE(backend.IsMisspelled("teh"));
}

TEST_F(WindowsSpellBackendTest, FindMisspellingsGivesSpansInCodeUnits) {
  WindowsSpellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en-US", ""));

  struct Case {
    const char* name;
    WideString text;
    // In code units, as the caller passes it; it need not match the text and may run past it to
    // the NUL or stop short of it.
    std::uint64_t length;
    Spans spans;
    WideString checked;  // what the service received
  };
  const WideString emoji = Wide("\xF0\x9F\x98\x80");  // U+1F600: two code units
  // The emoji takes units 0 and 1 and the space unit 2, so "teh" is 3 to 6; the comma and space
  // are 6 and 7, and "wrold" is 8 to 13. Counting characters would put each span one too low.
  const WideString withEmoji = emoji + Wide(" teh, wrold");
  // Ten units in all, but the service stops at the NUL in unit 4, so "wrold" is never seen.
  const WideString withNul = Wide("teh ") + WideString(1, 0) + Wide("wrold");
  const Case cases[] = {
      {"after a non-BMP character", withEmoji, withEmoji.size(), {{3, 6}, {8, 13}}, withEmoji},
      {"counting the NUL after the text", withEmoji, withEmoji.size() + 1, {{3, 6}, {8, 13}},
       withEmoji},
      {"NUL inside the length", withNul, withNul.size(), {{0, 3}}, Wide("teh ")},
      {"length shorter than the text", Wide("teh wrold"), 6, {{0, 3}}, Wide("teh wr")},
      {"empty", Wide(""), 0, {}, Wide("")},
      {"nothing misspelled", Wide("the world"), 9, {}, Wide("the world")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AsPairs(backend.FindMisspellings(c.text.c_str(), c.length)), c.spans) << c.name;
    // The shortened case has no NUL at unit 6 of the caller's text, so the service can only
    // receive "teh wr" from a terminated copy. The empty case still reaches Check: without a call,
    // the last text would be the one from the case before.
    EXPECT_EQ(service.CheckedTexts().back(), c.checked) << c.name;
  }
}

TEST_F(WindowsSpellBackendTest, FindMisspellingsKeepsWhatWasFoundBeforeAFailure) {
  WindowsSpellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en-US", ""));
  const WideString text = Wide("teh wrold teh");

  // The errors lie at 0, 4 and 10. The third Next fails, so the last "teh" is lost and the first
  // two spans are kept.
  service.failures().nextFailsAfter = 2;
  EXPECT_EQ(AsPairs(backend.FindMisspellings(text.c_str(), text.size())),
            (Spans{{0, 3}, {4, 9}}));

  service.failures() = scripted::Failures();
  service.failures().check = true;
  EXPECT_TRUE(backend.FindMisspellings(text.c_str(), text.size()).empty());
}

TEST_F(WindowsSpellBackendTest, SpanEndsAreAddedIn64Bits) {
  WindowsSpellBackend backend;
  ASSERT_TRUE(backend.SetDictionary("en-US", ""));
  service.failures().useFixedErrors = true;
  // 0xFFFFFFF0 + 0x20 is 0x100000010; in 32 bits it would wrap to 0x10, an end before its start.
  // The second error has length zero and is kept as an empty span. Neither is clipped to the eight
  // units of the text.
  service.failures().fixedErrors = {{0xFFFFFFF0u, 0x20u}, {7, 0}};
  const WideString text = Wide("anything");
  EXPECT_EQ(AsPairs(backend.FindMisspellings(text.c_str(), text.size())),
            (Spans{{0xFFFFFFF0u, 0x100000010u}, {7, 7}}));
}

TEST_F(WindowsSpellBackendTest, FindMisspellingsWithoutCheckerCallsNothing) {
  const WideString text = Wide("teh");
  // The function is static and takes the checker as an argument, so no backend is needed; a null
  // checker gives an empty result.
  EXPECT_TRUE(
      WindowsSpellBackend::FindMisspellingsWithChecker(nullptr, text.c_str(), text.size()).empty());
  EXPECT_EQ(service.Calls(), 0);
}

}  // namespace
