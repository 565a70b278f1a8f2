// The stand-in COM runtime (systems other than Windows), and the backend's paths that only the
// stand-in can bring about.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "com_test_support.h"
#include "platform/com_ptr.h"
#include "platform/win32.h"
#include "scripted_spell_service.h"
#include "spellchecker/utf_conversion.h"
#include "spellchecker/windows_spell_backend.h"

namespace {

using comtest::Apartment;
using comtest::CurrentApartment;
using comtest::OnNewThread;
using comtest::ScopedComInit;
using platform::ComPtr;

// A plain object with one interface (IUnknown), optionally aggregating the free-threaded
// marshaler. Its count is visible to the test.
class Counted final : public IUnknown {
 public:
  // The count starts at 1 for the creator, who must call Release once. An agile object passes
  // itself as the marshaler's outer object and keeps the inner IUnknown; a plain one leaves
  // marshaler_ null.
  explicit Counted(std::atomic<int>* live, bool agile) : live_(live) {
    ++*live_;
    if (agile) CoCreateFreeThreadedMarshaler(this, &marshaler_);
  }
  virtual ~Counted() {
    // This is the inner IUnknown, which has a count of its own, so releasing it does not come back
    // to this object's Release.
    if (marshaler_ != nullptr) marshaler_->Release();
    --*live_;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    // IUnknown is answered here and not by the marshaler: the inner object would return its own
    // IUnknown, and the object would lose its COM identity.
    if (IsEqualIID(riid, IID_IUnknown)) {
      *ppvObject = this;
      AddRef();
      return S_OK;
    }
    // This is how a request for IMarshal succeeds on an agile object and fails on a plain one.
    if (marshaler_ != nullptr) return marshaler_->QueryInterface(riid, ppvObject);
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is copied first, because references_ no longer exists after the delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  ULONG references() const { return references_; }

 private:
  // Belongs to the test and must outlive the object, whose destructor still writes to it.
  std::atomic<int>* live_;
  IUnknown* marshaler_ = nullptr;
  std::atomic<ULONG> references_{1};
};

// The calling thread must have COM initialised. A failure is recorded as a test failure and gives
// back a null pointer.
ComPtr<IGlobalInterfaceTable> NewTable() {
  ComPtr<IGlobalInterfaceTable> table;
  EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IGlobalInterfaceTable, table.PutVoid()),
            S_OK);
  return table;
}

TEST(StandinCom, ApartmentsArePerThreadWithBalancedCounts) {
  // The reserved argument must be null. The refusal initialises nothing, since the next call still
  // answers S_OK for a first initialisation.
  EXPECT_EQ(CoInitializeEx(reinterpret_cast<void*>(1), COINIT_APARTMENTTHREADED), E_INVALIDARG);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  // The extra flag does not change the threading model, so this is a repeat, which counts: two
  // calls of CoUninitialize are now owed.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);  // not counted
  OnNewThread([] { EXPECT_EQ(CurrentApartment(), Apartment::kNone); });
  // Takes the count from 2 to 1, so the apartment stays; the next call takes it to 0 and ends it.
  CoUninitialize();
  EXPECT_EQ(CurrentApartment(), Apartment::kSingleThreaded);
  CoUninitialize();
  EXPECT_EQ(CurrentApartment(), Apartment::kNone);
  CoUninitialize();  // one too many: no effect
  // A surplus call that pushed the count below zero would upset this initialisation. With the old
  // apartment gone, the thread may also choose the other model.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(CurrentApartment(), Apartment::kMultithreaded);
  CoUninitialize();
}

TEST(StandinCom, ClassRegistryNeedsComAndHasNoSpellService) {
  // Starts as a non-null value so that the check below proves that a failed call clears the
  // pointer.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IGlobalInterfaceTable, &object),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);

  ScopedComInit com(COINIT_APARTMENTTHREADED);
  EXPECT_EQ(CoCreateInstance(CLSID_SpellCheckerFactory, nullptr, CLSCTX_INPROC_SERVER,
                             IID_ISpellCheckerFactory, &object),
            REGDB_E_CLASSNOTREG);
  // The built-in table is offered in-process only, so asking for a local server finds no class.
  EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_LOCAL_SERVER,
                             IID_IGlobalInterfaceTable, &object),
            REGDB_E_CLASSNOTREG);
  Counted* outer = nullptr;
  std::atomic<int> live{0};
  outer = new Counted(&live, false);
  // Aggregation must ask for IUnknown, so using that IID leaves the outer object as the only
  // ground for refusal.
  EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, outer, CLSCTX_INPROC_SERVER,
                             IID_IUnknown, &object),
            CLASS_E_NOAGGREGATION);
  outer->Release();
  // The refused call kept no reference to the outer object: the single Release destroyed it.
  EXPECT_EQ(live, 0);
}

TEST(StandinCom, RegisteredClassesComeFirstUntilRevoked) {
  ScopedComInit com(COINIT_APARTMENTTHREADED);
  auto* failing = new comtest::CountingClass();
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_StdGlobalInterfaceTable, failing, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  EXPECT_NE(cookie, 0u);
  DWORD second = 0;
  // One class ID takes one registration at a time, even for the same class object.
  EXPECT_EQ(CoRegisterClassObject(CLSID_StdGlobalInterfaceTable, failing, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &second),
            CO_E_OBJISREG);
  // A class ID that is still free is used here, so the refusal comes from REGCLS_SINGLEUSE and not
  // from a duplicate.
  EXPECT_EQ(CoRegisterClassObject(CLSID_SpellCheckerFactory, failing, CLSCTX_INPROC_SERVER,
                                  REGCLS_SINGLEUSE, &second),
            E_NOTIMPL);

  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IGlobalInterfaceTable, &object),
            E_OUTOFMEMORY);
  // Shows that the error came from the registered class and that the built-in was not tried in its
  // place or after it.
  EXPECT_EQ(failing->created, 1);

  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  // With the registration gone the same request reaches the built-in table again.
  EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IGlobalInterfaceTable, &object),
            S_OK);
  static_cast<IUnknown*>(object)->Release();
  failing->Release();
}

TEST(StandinCom, GlobalInterfaceTableCountsReferencesAsComDoes) {
  ScopedComInit com(COINIT_APARTMENTTHREADED);
  std::atomic<int> live{0};
  auto* object = new Counted(&live, false);
  ComPtr<IGlobalInterfaceTable> table = NewTable();

  DWORD cookie = 0;
  // A plain Counted answers for IUnknown alone, so registering it under another interface fails
  // and leaves the cookie at 0.
  EXPECT_EQ(table->RegisterInterfaceInGlobal(object, IID_IClassFactory, &cookie), E_NOINTERFACE);
  EXPECT_EQ(cookie, 0u);
  ASSERT_EQ(table->RegisterInterfaceInGlobal(object, IID_IUnknown, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(object->references(), 2u);  // the table's

  // Another reference to the table sees the same entries.
  ComPtr<IGlobalInterfaceTable> other = NewTable();
  ComPtr<IUnknown> got;
  ASSERT_EQ(other->GetInterfaceFromGlobal(cookie, IID_IUnknown, got.PutVoid()), S_OK);
  EXPECT_EQ(got.Get(), object);
  // One reference each for the creator, the table and got; the Reset below brings the count back
  // to 2.
  EXPECT_EQ(object->references(), 3u);
  got.Reset();

  DWORD again = 0;
  // Registering the same object twice makes two entries, each with its own cookie and its own
  // revocation. Revoking this one must leave the first in place.
  ASSERT_EQ(table->RegisterInterfaceInGlobal(object, IID_IUnknown, &again), S_OK);
  EXPECT_NE(again, cookie);
  EXPECT_EQ(table->RevokeInterfaceFromGlobal(again), S_OK);

  EXPECT_EQ(table->RevokeInterfaceFromGlobal(cookie), S_OK);
  // Only the creator's reference is left, so the Release at the end destroys the object.
  EXPECT_EQ(object->references(), 1u);
  EXPECT_EQ(table->RevokeInterfaceFromGlobal(cookie), E_INVALIDARG);
  EXPECT_EQ(other->GetInterfaceFromGlobal(cookie, IID_IUnknown, got.PutVoid()), E_INVALIDARG);
  object->Release();
  EXPECT_EQ(live, 0);
}

TEST(StandinCom, OnlyObjectsWithTheirOwnMarshalerCrossApartments) {
  ScopedComInit com(COINIT_APARTMENTTHREADED);
  std::atomic<int> live{0};
  auto* plain = new Counted(&live, false);
  auto* agile = new Counted(&live, true);
  ComPtr<IGlobalInterfaceTable> table = NewTable();
  DWORD plainCookie = 0;
  DWORD agileCookie = 0;
  ASSERT_EQ(table->RegisterInterfaceInGlobal(plain, IID_IUnknown, &plainCookie), S_OK);
  ASSERT_EQ(table->RegisterInterfaceInGlobal(agile, IID_IUnknown, &agileCookie), S_OK);

  OnNewThread([&] {
    ComPtr<IUnknown> got;
    // COM is initialised per thread: the apartment of the thread that started the test does not
    // serve this one.
    EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IUnknown, got.PutVoid()),
              CO_E_NOTINITIALIZED);
    ScopedComInit own(COINIT_APARTMENTTHREADED);
    ComPtr<IGlobalInterfaceTable> there = NewTable();
    // Registration of the plain object succeeded; the refusal comes only when another apartment
    // fetches it, since it has no marshaler to carry it across.
    EXPECT_EQ(there->GetInterfaceFromGlobal(plainCookie, IID_IUnknown, got.PutVoid()),
              REGDB_E_IIDNOTREG);
    EXPECT_EQ(there->GetInterfaceFromGlobal(agileCookie, IID_IUnknown, got.PutVoid()), S_OK);
    // The free-threaded marshaler hands over the direct pointer, not a proxy.
    EXPECT_EQ(got.Get(), agile);
  });

  EXPECT_EQ(table->RevokeInterfaceFromGlobal(plainCookie), S_OK);
  EXPECT_EQ(table->RevokeInterfaceFromGlobal(agileCookie), S_OK);
  // A count of 1 on both shows that the table and the other thread gave back their references.
  EXPECT_EQ(plain->references(), 1u);
  EXPECT_EQ(agile->references(), 1u);
  plain->Release();
  agile->Release();
  EXPECT_EQ(live, 0);
}

TEST(StandinCom, MallocSpySeesFreesAndOutlivesItsBlocks) {
  ScopedComInit com(COINIT_APARTMENTTHREADED);
  void* block = nullptr;
  {
    scripted::ScriptedSpellService service(std::vector<scripted::Language>{{"en-US", {}, {}}});
    ASSERT_EQ(service.SpyRegistration(), S_OK);
    ComPtr<ISpellCheckerFactory> factory;
    ASSERT_EQ(CoCreateInstance(CLSID_SpellCheckerFactory, nullptr, CLSCTX_INPROC_SERVER,
                               IID_ISpellCheckerFactory, factory.PutVoid()),
              S_OK);
    ComPtr<IEnumString> languages;
    ASSERT_EQ(factory->get_SupportedLanguages(languages.Put()), S_OK);
    LPOLESTR tag = nullptr;
    ASSERT_EQ(languages->Next(1, &tag, nullptr), S_OK);
    EXPECT_EQ(service.StringsOutstanding(), 1);
    // Keeps the string past the service's end, so that a block allocated under the spy is still
    // live when the service revokes it.
    block = tag;
  }
  // The service's revocation was refused with the block still live: the spy stays until it goes.
  EXPECT_EQ(CoRevokeMallocSpy(), CO_E_OBJNOTREG);
  {
    // Needs no languages: only the spy's registration is of interest, and the old spy still holds
    // the one place there is.
    scripted::ScriptedSpellService blocked({});
    EXPECT_EQ(blocked.SpyRegistration(), CO_E_OBJISREG);
  }
  // Freeing the last block seen by the spy completes the pending revocation, which makes room for
  // the next registration.
  CoTaskMemFree(block);
  scripted::ScriptedSpellService next({});
  EXPECT_EQ(next.SpyRegistration(), S_OK);
}

// --- Backend paths that need a table that cannot be created ---------------------------------------

// Registers a failing class object for the table's class, which the stand-in lets take the
// built-in's place (Wine's COM does not), for as long as it lives.
class TableUnavailable {
 public:
  // The calling thread must have COM initialised, and no other class object may be registered for
  // the table at the time.
  TableUnavailable() : failing_(new comtest::CountingClass()) {
    EXPECT_EQ(CoRegisterClassObject(CLSID_StdGlobalInterfaceTable, failing_, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie_),
              S_OK);
  }
  ~TableUnavailable() {
    // Revoked first, so that the class can no longer be found when the last reference to it goes.
    CoRevokeClassObject(cookie_);
    failing_->Release();
  }
  // A copy would revoke the same cookie and release the same reference a second time.
  TableUnavailable(const TableUnavailable&) = delete;
  TableUnavailable& operator=(const TableUnavailable&) = delete;

 private:
  comtest::CountingClass* failing_;
  DWORD cookie_ = 0;
};

TEST(StandinComBackend, WithoutTableNoDictionaryLoads) {
  ScopedComInit com(COINIT_APARTMENTTHREADED);
  scripted::ScriptedSpellService service(std::vector<scripted::Language>{{"en-US", {"teh"}, {}}});
  {
    std::unique_ptr<WindowsSpellBackend> backend;
    {
      // Only the backend's construction runs without a table. The built-in is available again by
      // the time SetDictionary is called, and its failure shows that the backend does not ask a
      // second time.
      TableUnavailable noTable;
      backend = std::make_unique<WindowsSpellBackend>();
    }
    EXPECT_TRUE(backend->IsUsable());  // the table plays no part in it
    EXPECT_FALSE(backend->SetDictionary("en-US", ""));
    EXPECT_EQ(service.CreatedCheckers(), (std::vector<std::string>{"en-US"}));
    // The one object left is the backend's factory. The checker was created, could not be
    // registered in a table, and had to be released.
    EXPECT_EQ(service.LiveObjects(), 1) << "the checker was not released";
    // The service lists this word as misspelled, so the answer shows that no dictionary is in use.
    EXPECT_FALSE(backend->IsMisspelled("teh"));
  }
  EXPECT_EQ(service.LiveObjects(), 0);
}

TEST(StandinComBackend, HandleWithoutTableHasNoCheckerAndBalancesCom) {
  ScopedComInit com(COINIT_APARTMENTTHREADED);
  scripted::ScriptedSpellService service(std::vector<scripted::Language>{{"en-US", {"teh"}, {}}});
  {
    WindowsSpellBackend backend;
    // The backend gets its table and loads the dictionary before the table is blocked, so only the
    // handle's own request fails below.
    ASSERT_TRUE(backend.SetDictionary("en-US", ""));
    OnNewThread([&] {
      {
        // In the apartment where the handle asks for the table; the handle's CoInitializeEx
        // answers S_FALSE.
        ScopedComInit own(COINIT_APARTMENTTHREADED);
        ASSERT_EQ(own.result(), S_OK);
        TableUnavailable noTable;
        auto handle = backend.CreateTextCheckHandle();
        const platform::WideString text = Utf8ToUtf16("teh");
        // The loaded dictionary flags "teh", so an empty result means that the handle has no
        // checker, not that the text is correct.
        EXPECT_TRUE(handle->CheckText(text.c_str(), text.size()).empty());
        // The handle goes while own still stands: its CoUninitialize takes the thread's count from
        // 2 to 1 and leaves the apartment. Without that call, the count would still be 1 after own
        // is gone, and the last check would fail.
        handle.reset();
        EXPECT_EQ(CurrentApartment(), Apartment::kSingleThreaded);
      }
      EXPECT_EQ(CurrentApartment(), Apartment::kNone) << "the handle's S_FALSE was not balanced";
    });
  }
  EXPECT_EQ(service.LiveObjects(), 0);
}

}  // namespace
