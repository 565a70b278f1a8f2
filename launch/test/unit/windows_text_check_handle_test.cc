/*
 * Tests the handle a backend gives out for checking text, often on a thread other than the
 * backend's own. A handle takes the checker that is current when it is made and keeps it, whatever
 * the backend loads later. It also initialises COM on the thread that creates it, and has to undo
 * exactly that when destroyed. The tests therefore make, use and destroy each handle on one thread
 * and look at that thread's apartment in between.
 */
#include "spellchecker/windows_text_check_handle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "com_test_support.h"
#include "scripted_spell_service.h"
#include "spellchecker/utf_conversion.h"
#include "spellchecker/windows_spell_backend.h"

namespace {

using comtest::Apartment;
using comtest::CurrentApartment;
using comtest::OnNewThread;
using comtest::ScopedComInit;
using platform::WideString;
using comtest::AsPairs;
using comtest::Spans;
using comtest::Wide;

// Passes the size without the terminating NUL and turns the result into pairs that can be compared
// with ==.
Spans Check(TextCheckHandle& handle, const WideString& text) {
  return AsPairs(handle.CheckText(text.c_str(), text.size()));
}

// A backend over the scripted service, made on this thread in its own single-threaded apartment.
// Every reference and string must be back at the end.
class WindowsTextCheckHandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(apartment_.result(), S_OK);
    ASSERT_EQ(service.Registration(), S_OK);
    backend = std::make_unique<WindowsSpellBackend>();
    ASSERT_TRUE(backend->IsUsable());
  }
  void TearDown() override {
    // The backend is a member and would outlive this method, so it is destroyed here; otherwise
    // its factory would still count as live.
    backend.reset();
    EXPECT_EQ(service.LiveObjects(), 0) << "a reference was not given back";
    EXPECT_EQ(service.StringsOutstanding(), 0);
  }

 private:
  // Declared first so that it is destroyed last, after the service and the backend that depend on
  // COM.
  ScopedComInit apartment_{COINIT_APARTMENTTHREADED};

 protected:
  scripted::ScriptedSpellService service{{
      {"en-US", {"teh", "wrold"}, {}},
      {"fr-FR", {"bonjuor"}, {}},
  }};
  std::unique_ptr<WindowsSpellBackend> backend;
  // "teh" is 0 to 3, "bonjuor" 4 to 11 and "wrold" 12 to 17. English reports the outer two and
  // French the middle one, so the spans show which checker answered.
  const WideString mixed = Wide("teh bonjuor wrold");
};

TEST_F(WindowsTextCheckHandleTest, WithoutDictionaryMakesNoComCallAtAll) {
  // A new thread starts with no apartment, which the fixture's own thread could not show.
  OnNewThread([&] {
    auto handle = backend->CreateTextCheckHandle();
    EXPECT_EQ(CurrentApartment(), Apartment::kNone) << "the handle initialised COM";
    EXPECT_TRUE(Check(*handle, mixed).empty());
    handle.reset();
    EXPECT_EQ(CurrentApartment(), Apartment::kNone);
  });
  // Nor a CoUninitialize: a thread's own initialisation survives such a handle.
  OnNewThread([&] {
    ScopedComInit own(COINIT_APARTMENTTHREADED);
    ASSERT_EQ(own.result(), S_OK);
    backend->CreateTextCheckHandle().reset();
    EXPECT_EQ(CurrentApartment(), Apartment::kSingleThreaded);
  });
  EXPECT_EQ(service.Calls(), 0);
}

TEST_F(WindowsTextCheckHandleTest, KeepsTheLanguageCurrentWhenItWasMade) {
  ASSERT_TRUE(backend->SetDictionary("en-US", ""));
  auto handle = backend->CreateTextCheckHandle();

  ASSERT_TRUE(backend->SetDictionary("fr-FR", ""));
  // The owner answers in French while the handle still answers in English.
  EXPECT_EQ(AsPairs(backend->FindMisspellings(mixed.c_str(), mixed.size())), (Spans{{4, 11}}));
  EXPECT_EQ(Check(*handle, mixed), (Spans{{0, 3}, {12, 17}}));

  ASSERT_FALSE(backend->SetDictionary("xx-YY", ""));
  EXPECT_EQ(Check(*handle, mixed), (Spans{{0, 3}, {12, 17}}));
  // The handle's reference keeps the English checker alive; it goes with the handle.
  EXPECT_EQ(service.LiveObjects(), 2);
  // Two objects were live, the factory and the English checker; dropping the handle leaves the
  // factory.
  handle.reset();
  EXPECT_EQ(service.LiveObjects(), 1);

  // Made while the owner has no dictionary, it has none for its whole life.
  auto empty = backend->CreateTextCheckHandle();
  ASSERT_TRUE(backend->SetDictionary("en-US", ""));
  EXPECT_TRUE(Check(*empty, mixed).empty());
}

TEST_F(WindowsTextCheckHandleTest, AnswersTheOwnersSpans) {
  ASSERT_TRUE(backend->SetDictionary("en-US", ""));
  auto handle = backend->CreateTextCheckHandle();
  const WideString withNul = Wide("wrold ") + WideString(1, 0) + Wide("teh");
  // The lengths vary as well as the text: 5 cuts the mixed text to "teh b", and 9 is two units for
  // the emoji plus seven for "teh teh".
  const struct {
    WideString text;
    std::uint64_t length;
  } cases[] = {
      {mixed, mixed.size()},
      {mixed, 5},
      {Wide("\xF0\x9F\x98\x80teh teh"), 9},
      {withNul, withNul.size()},
      {Wide(""), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AsPairs(handle->CheckText(c.text.c_str(), c.length)),
              AsPairs(backend->FindMisspellings(c.text.c_str(), c.length)))
        << Utf16ToUtf8(c.text);
  }
  // Compares with fixed spans too, since the loop alone would pass if both sides wrongly found
  // nothing.
  EXPECT_EQ(Check(*handle, mixed), (Spans{{0, 3}, {12, 17}}));
}

TEST_F(WindowsTextCheckHandleTest, InitialisesComOnItsOwnThread) {
  ASSERT_TRUE(backend->SetDictionary("en-US", ""));
  Spans spans;
  // Both start with the opposite of the expected value, so the checks below fail if the thread
  // never got as far as setting them.
  Apartment whileAlive = Apartment::kNone;
  Apartment afterwards = Apartment::kSingleThreaded;
  OnNewThread([&] {
    // The checker was made in the apartment of the fixture's thread, so it has to be carried over
    // into this thread's apartment before it can be called here.
    auto handle = backend->CreateTextCheckHandle();
    whileAlive = CurrentApartment();
    spans = Check(*handle, mixed);
    handle.reset();
    afterwards = CurrentApartment();
  });
  EXPECT_EQ(whileAlive, Apartment::kSingleThreaded);
  EXPECT_EQ(spans, (Spans{{0, 3}, {12, 17}})) << "the checker did not reach the second apartment";
  EXPECT_EQ(afterwards, Apartment::kNone);
}

TEST_F(WindowsTextCheckHandleTest, BalancesInitialisationThatAnsweredSFalse) {
  ASSERT_TRUE(backend->SetDictionary("en-US", ""));
  Spans spans;
  Apartment afterHandle = Apartment::kNone;
  Apartment afterAll = Apartment::kSingleThreaded;
  OnNewThread([&] {
    {
      ScopedComInit own(COINIT_APARTMENTTHREADED);
      // Inside the lambda a failed assertion only leaves the lambda. The spans then stay empty and
      // the comparison below fails as well.
      ASSERT_EQ(own.result(), S_OK);
      auto handle = backend->CreateTextCheckHandle();  // its CoInitializeEx answers S_FALSE
      spans = Check(*handle, mixed);
      // The handle is destroyed before the thread's own initialisation ends, so the next line
      // shows that it gave up only its own share.
      handle.reset();
      afterHandle = CurrentApartment();
    }
    afterAll = CurrentApartment();
  });
  EXPECT_EQ(spans, (Spans{{0, 3}, {12, 17}}));
  EXPECT_EQ(afterHandle, Apartment::kSingleThreaded);
  // S_FALSE also adds to the thread's initialisation count and needs its own CoUninitialize.
  // Without it, the thread would still be in an apartment after both objects are gone.
  EXPECT_EQ(afterAll, Apartment::kNone) << "the handle's S_FALSE was not balanced";
}

TEST_F(WindowsTextCheckHandleTest, ThreadInTheOtherModelGetsNoChecker) {
  ASSERT_TRUE(backend->SetDictionary("en-US", ""));
  // Starts with a dummy span, so the empty result below proves that CheckText ran and returned
  // nothing.
  Spans spans{{1, 1}};
  Apartment afterHandle = Apartment::kNone;
  OnNewThread([&] {
    ScopedComInit multithreaded(COINIT_MULTITHREADED);
    ASSERT_EQ(multithreaded.result(), S_OK);
    auto handle = backend->CreateTextCheckHandle();  // RPC_E_CHANGED_MODE
    spans = Check(*handle, mixed);
    // A failed CoInitializeEx must not be matched by CoUninitialize: that would end the thread's
    // own initialisation while it is still in use.
    handle.reset();
    afterHandle = CurrentApartment();
  });
  EXPECT_TRUE(spans.empty());
  EXPECT_EQ(afterHandle, Apartment::kMultithreaded) << "the handle uninitialised COM it never had";
}

}  // namespace
