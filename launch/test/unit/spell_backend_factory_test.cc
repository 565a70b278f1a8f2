/*
 * Checks which backend CreateSpellBackend hands out, Hunspell's or the Windows one, and what a
 * construction leaves behind: the thread's COM state, live Windows backends and objects of the
 * scripted service. The argument asks for Hunspell, and the choice also shows in an environment
 * variable. A test that uses the service enters an apartment first, so that the locals, dying in
 * reverse, revoke the service before COM is given back.
 */
#include "spellchecker/spell_backend_factory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "com_test_support.h"
#include "platform/process.h"
#include "scripted_spell_service.h"
#include "spellchecker/windows_spell_backend.h"

namespace {

using comtest::Apartment;
using comtest::CurrentApartment;
using comtest::ScopedComInit;

constexpr char kPreferHunspell[] = "SPELLCHECKER_PREFER_HUNSPELL";

std::vector<scripted::Language> Languages() { return {{"en-US", {"teh"}, {}}}; }

class SpellBackendFactoryTest : public ::testing::Test {
 protected:
  // The variable and the count of live Windows backends belong to the process, so a leftover from
  // one test would change the next one's outcome. The variable is therefore cleared on both sides
  // of a test.
  void SetUp() override {
    platform::RemoveEnvironmentValue(kPreferHunspell);
    ASSERT_EQ(WindowsSpellBackend::LiveWindowsBackends(), 0);
    ASSERT_EQ(CurrentApartment(), Apartment::kNone);
  }
  void TearDown() override {
    platform::RemoveEnvironmentValue(kPreferHunspell);
    EXPECT_EQ(WindowsSpellBackend::LiveWindowsBackends(), 0);
    EXPECT_EQ(CurrentApartment(), Apartment::kNone);
  }
};

// The four outcomes: COM failed; no service factory; the preference set; all three conditions.
TEST_F(SpellBackendFactoryTest, ComInitialisationFailureGivesHunspellAndCreatesNothing) {
  ScopedComInit multithreaded(COINIT_MULTITHREADED);
  scripted::ScriptedSpellService service(Languages());
  ASSERT_EQ(service.Registration(), S_OK);

  std::unique_ptr<SpellBackend> backend = CreateSpellBackend(false);
  EXPECT_TRUE(backend->IsHunspell());
  // The Windows backend is already destroyed here, yet its outcome can still be read: it stays
  // recorded until a later construction replaces it.
  EXPECT_TRUE(WindowsSpellBackend::ComInitFailed());
  EXPECT_EQ(service.FactoriesCreated(), 0);
  EXPECT_EQ(WindowsSpellBackend::LiveWindowsBackends(), 0) << "the Windows backend was kept";
  EXPECT_EQ(CurrentApartment(), Apartment::kMultithreaded);
}

TEST_F(SpellBackendFactoryTest, MissingServiceGivesHunspell) {
  std::unique_ptr<SpellBackend> backend = CreateSpellBackend(false);
  EXPECT_TRUE(backend->IsHunspell());
  EXPECT_FALSE(WindowsSpellBackend::ComInitFailed());
  EXPECT_EQ(CurrentApartment(), Apartment::kNone) << "the discarded backend left COM initialised";

  ScopedComInit apartment(COINIT_APARTMENTTHREADED);
  scripted::ScriptedSpellService service(Languages());
  // Now the class object is found but its CreateInstance fails; the count of one below shows that
  // the construction got that far.
  service.failures().factoryCreation = true;
  EXPECT_TRUE(CreateSpellBackend(false)->IsHunspell());
  EXPECT_EQ(service.FactoriesCreated(), 1);
}

TEST_F(SpellBackendFactoryTest, PreferenceGivesHunspellAfterTheWindowsBackendWasMade) {
  ScopedComInit apartment(COINIT_APARTMENTTHREADED);
  scripted::ScriptedSpellService service(Languages());

  std::unique_ptr<SpellBackend> backend = CreateSpellBackend(true);
  EXPECT_TRUE(backend->IsHunspell());
  // std::getenv reads the C runtime's copy of the environment, which a bare Win32
  // SetEnvironmentVariable would not update. EXPECT_STREQ accepts a null pointer, so a missing
  // variable is a failed check and not a crash.
  const char* recorded = std::getenv(kPreferHunspell);
  EXPECT_STREQ(recorded, "true") << "the choice is not where the process environment shows it";
  EXPECT_EQ(service.FactoriesCreated(), 1) << "the Windows backend is made before the variable is read";
  EXPECT_EQ(service.LiveObjects(), 0) << "the set-aside backend released its factory";
  EXPECT_EQ(WindowsSpellBackend::LiveWindowsBackends(), 0);
  // The set-aside backend's CoInitializeEx (S_FALSE here) was balanced: the test's own stands.
  EXPECT_EQ(CurrentApartment(), Apartment::kSingleThreaded);
}

TEST_F(SpellBackendFactoryTest, UsableServiceWithoutPreferenceGivesTheWindowsBackend) {
  ScopedComInit apartment(COINIT_APARTMENTTHREADED);
  scripted::ScriptedSpellService service(Languages());
  platform::SetEnvironmentValue(kPreferHunspell, "1");  // from outside: removed, not obeyed
  {
    std::unique_ptr<SpellBackend> first = CreateSpellBackend(false);
    EXPECT_FALSE(first->IsHunspell());
    EXPECT_EQ(std::getenv(kPreferHunspell), nullptr);
    EXPECT_TRUE(first->SetDictionary("en_US", "."));
    EXPECT_TRUE(first->IsMisspelled("teh"));

    // A second one while the first lives makes no COM initialisation of its own, and is kept
    // because the first one's succeeded.
    std::unique_ptr<SpellBackend> second = CreateSpellBackend(false);
    EXPECT_FALSE(second->IsHunspell());
    EXPECT_EQ(WindowsSpellBackend::LiveWindowsBackends(), 2);
  }
  EXPECT_EQ(WindowsSpellBackend::LiveWindowsBackends(), 0);
  EXPECT_EQ(service.LiveObjects(), 0);
  EXPECT_EQ(CurrentApartment(), Apartment::kSingleThreaded);
}

TEST_F(SpellBackendFactoryTest, EveryBackendGoneTheNextConstructionInitialisesAgain) {
  {
    ScopedComInit multithreaded(COINIT_MULTITHREADED);
    EXPECT_TRUE(CreateSpellBackend(false)->IsHunspell());
    EXPECT_TRUE(WindowsSpellBackend::ComInitFailed());
  }
  ScopedComInit apartment(COINIT_APARTMENTTHREADED);
  scripted::ScriptedSpellService service(Languages());
  // ComInitFailed is still true from the block above when this construction starts. With no
  // Windows backend alive it initialises afresh, succeeds in the single-threaded apartment and
  // overwrites the old result.
  std::unique_ptr<SpellBackend> backend = CreateSpellBackend(false);
  EXPECT_FALSE(WindowsSpellBackend::ComInitFailed());
  EXPECT_FALSE(backend->IsHunspell());
}

}  // namespace

namespace {

// Two constructions at once on two threads, one asking for Hunspell and one not, each against
// the service of its own apartment. Both are held in the service's factory creation, the slow
// middle of a construction, until both have made their choice: each must still get its own.
TEST_F(SpellBackendFactoryTest, ConcurrentConstructionsEachGetTheirOwnChoice) {
  for (int round = 0; round < 10; ++round) {
    comtest::Steps arrivals;
    bool right[2] = {false, false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
      // Thread 0 asks for Hunspell in even rounds and thread 1 in odd ones, so neither start order
      // is favoured.
      const bool prefer = (i == round % 2);
      threads.emplace_back([&, i, prefer] {
        ScopedComInit own(COINIT_APARTMENTTHREADED);
        scripted::ScriptedSpellService service(Languages());
        service.OnFactoryCreation([&] {
          // Each hook reports its arrival and then waits for the second. A choice kept in one
          // shared place would by then hold the later thread's value for both.
          arrivals.Done();
          arrivals.Await(2);
        });
        // True when a thread that asked for Hunspell got it, and equally when one that did not got
        // the Windows backend. Each thread writes its own element, which is read only after the
        // joins.
        right[i] = CreateSpellBackend(prefer)->IsHunspell() == prefer;
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(right[0] && right[1]) << "round " << round << ": a construction got the other's backend";
  }
}

}  // namespace
