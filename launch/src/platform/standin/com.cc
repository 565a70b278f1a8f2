/*
 * Implements a small part of the COM runtime within one process: per-thread apartments, class
 * registration and creation, a global interface table, a free-threaded marshaler, and a task
 * allocator that a spy can watch. A thread first enters an apartment with CoInitializeEx;
 * registering, creating and looking up interfaces read that thread's apartment id and refuse when
 * it is 0. The class registry, the table's entries and the allocator's state are process-wide,
 * each with its own mutex. References taken out of them are released after the mutex is let go,
 * because a Release can run code that calls back into these functions.
 */
#include "platform/standin/com.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// --- Apartments ----------------------------------------------------------------------------------

using ApartmentId = std::uint64_t;  // 0: the thread is in no apartment

// Shared by all multithreaded threads, so they compare as one apartment. Single-threaded ids start
// at 2.
constexpr ApartmentId kMultithreadedApartment = 1;

// The other two fields count only while initCount is above 0: CoInitializeEx writes them on first
// entry, and CoUninitialize clears id on the last exit.
struct ThreadApartment {
  DWORD initCount = 0;
  bool multithreaded = false;
  ApartmentId id = 0;
};

thread_local ThreadApartment currentApartment;

// The counter only grows, so an interface registered in an ended apartment cannot pass for one
// that belongs to a newer apartment.
std::atomic<ApartmentId> nextSingleThreadedApartment{kMultithreadedApartment + 1};

// Threads in the multithreaded apartment; it ends when the last one leaves.
std::atomic<int> multithreadedThreads{0};

ApartmentId CurrentApartment() { return currentApartment.id; }

// --- Class registry ------------------------------------------------------------------------------

struct ClassRegistration {
  DWORD cookie;
  CLSID clsid;
  // A bit mask; one bit in common with the context asked for is enough to match.
  DWORD context;
  ApartmentId apartment;  // the registering one, the only one served
  IUnknown* classObject;  // one reference, given back when the registration is revoked
};

struct ClassRegistry {
  std::mutex mutex;
  std::vector<ClassRegistration> registrations;
  DWORD nextCookie = 1;
};

ClassRegistry& Classes() {
  static ClassRegistry registry;
  return registry;
}

// Revokes every registration of an apartment that has ended.
void RevokeClassesOf(ApartmentId apartment) {
  // Filled under the lock and released after it. The mutex is not recursive, so a class object
  // whose Release came back to the registry would otherwise deadlock.
  std::vector<IUnknown*> released;
  {
    ClassRegistry& registry = Classes();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto& registrations = registry.registrations;
    for (auto it = registrations.begin(); it != registrations.end();) {
      if (it->apartment == apartment) {
        released.push_back(it->classObject);
        // erase answers the next position, so only the other branch advances the iterator.
        it = registrations.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (IUnknown* classObject : released) classObject->Release();
}

// --- Global interface table ----------------------------------------------------------------------

struct TableEntry {
  IUnknown* object;  // the registered interface; one reference until the entry is revoked
  ApartmentId apartment;
};

struct TableStore {
  std::mutex mutex;
  std::map<DWORD, TableEntry> entries;
  DWORD nextCookie = 0x100;
};

TableStore& Table() {
  static TableStore store;
  return store;
}

// One reference to the process's table. Every reference is its own object, so a reference that
// is never released shows up as a leak; the entries are shared by all of them.
class GlobalInterfaceTable final : public IGlobalInterfaceTable {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IGlobalInterfaceTable)) {
      *ppvObject = static_cast<IGlobalInterfaceTable*>(this);
      AddRef();
      return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }

  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }

  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied first because references_ is gone once the object has deleted itself.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE RegisterInterfaceInGlobal(IUnknown* pUnk, REFIID riid,
                                                      DWORD* pdwCookie) override {
    if (pdwCookie == nullptr) return E_INVALIDARG;
    *pdwCookie = 0;
    if (pUnk == nullptr) return E_INVALIDARG;
    const ApartmentId apartment = CurrentApartment();
    if (apartment == 0) return CO_E_NOTINITIALIZED;
    void* registered = nullptr;
    // Gives the reference that the entry will own, so no AddRef follows. It runs before the lock
    // is taken, since it calls the caller's object.
    const HRESULT hr = pUnk->QueryInterface(riid, &registered);
    if (FAILED(hr)) return hr;
    if (registered == nullptr) return E_NOINTERFACE;
    TableStore& store = Table();
    std::lock_guard<std::mutex> lock(store.mutex);
    DWORD cookie = store.nextCookie++;
    // After 0xFFFFFFFF the counter wraps to 0, which is the cookie written on failure. It is
    // skipped, and the entry gets 1.
    if (cookie == 0) cookie = store.nextCookie++;
    store.entries[cookie] = TableEntry{static_cast<IUnknown*>(registered), apartment};
    *pdwCookie = cookie;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE RevokeInterfaceFromGlobal(DWORD dwCookie) override {
    IUnknown* object = nullptr;
    {
      TableStore& store = Table();
      std::lock_guard<std::mutex> lock(store.mutex);
      auto found = store.entries.find(dwCookie);
      if (found == store.entries.end()) return E_INVALIDARG;
      object = found->second.object;
      store.entries.erase(found);
    }
    // Gives back the entry's reference outside the lock, as this may destroy the object.
    object->Release();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetInterfaceFromGlobal(DWORD dwCookie, REFIID riid,
                                                   void** ppv) override {
    if (ppv == nullptr) return E_INVALIDARG;
    *ppv = nullptr;
    const ApartmentId apartment = CurrentApartment();
    if (apartment == 0) return CO_E_NOTINITIALIZED;
    IUnknown* object = nullptr;
    ApartmentId home = 0;
    {
      TableStore& store = Table();
      std::lock_guard<std::mutex> lock(store.mutex);
      auto found = store.entries.find(dwCookie);
      if (found == store.entries.end()) return E_INVALIDARG;
      object = found->second.object;
      home = found->second.apartment;
      // Taken under the lock, so that a revoke on another thread cannot destroy the object before
      // the queries below are done.
      object->AddRef();
    }
    HRESULT hr = S_OK;
    // An object registered in apartment 2 and fetched from 2 skips this test; fetched from 3, it
    // must offer IMarshal or the call fails.
    if (apartment != home) {
      // Another apartment: only an object with its own marshaler crosses without a proxy.
      void* marshal = nullptr;
      hr = object->QueryInterface(IID_IMarshal, &marshal);
      if (SUCCEEDED(hr) && marshal != nullptr) {
        // Only the presence of IMarshal matters, so its reference goes back at once.
        static_cast<IUnknown*>(marshal)->Release();
      } else {
        hr = REGDB_E_IIDNOTREG;
      }
    }
    // The caller gets a direct pointer to the object with its own reference, in either case; the
    // temporary reference is then dropped.
    if (SUCCEEDED(hr)) hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }

 private:
  // Starts at 1 for the creator, who must release it.
  std::atomic<ULONG> references_{1};
};

// --- Free-threaded marshaler ---------------------------------------------------------------------

// The inner object of an aggregate. Its own IUnknown counts the outer object's one reference to
// it; the IMarshal it hands out forwards IUnknown to the outer object.
class FreeThreadedMarshaler final : public IUnknown {
 public:
  // outer_ is held without a reference: the outer object owns this one, and counting back would
  // keep both alive for ever. With no outer object the marshaler is its own, and IMarshal calls
  // then use its own count.
  explicit FreeThreadedMarshaler(IUnknown* outer)
      : outer_(outer != nullptr ? outer : this), marshal_(this) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    // Answered here and not by the outer object, so that the holder of this pointer controls the
    // marshaler's own lifetime.
    if (IsEqualIID(riid, IID_IUnknown)) {
      *ppvObject = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    if (IsEqualIID(riid, IID_IMarshal)) {
      *ppvObject = static_cast<IMarshal*>(&marshal_);
      // Raises the outer object's count, because Release on the IMarshal pointer is forwarded
      // there too.
      marshal_.AddRef();
      return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }

  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }

  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  class Marshal final : public IMarshal {
   public:
    explicit Marshal(FreeThreadedMarshaler* owner) : owner_(owner) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
      // COM identity rests on IUnknown, so a query through IMarshal must lead to the outer
      // object's interfaces.
      return owner_->outer_->QueryInterface(riid, ppvObject);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return owner_->outer_->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return owner_->outer_->Release(); }

    // GetInterfaceFromGlobal only tests that IMarshal exists, so this method and those after it do
    // no marshaling.
    HRESULT STDMETHODCALLTYPE GetUnmarshalClass(REFIID, void*, DWORD, void*, DWORD,
                                                CLSID*) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD,
                                                DWORD*) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE MarshalInterface(IStream*, REFIID, void*, DWORD, void*,
                                               DWORD) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE UnmarshalInterface(IStream*, REFIID, void**) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ReleaseMarshalData(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DisconnectObject(DWORD) override { return E_NOTIMPL; }

   private:
    // A plain pointer suffices, as this object is a member of its owner and dies with it.
    FreeThreadedMarshaler* owner_;
  };

  IUnknown* outer_;
  Marshal marshal_;
  std::atomic<ULONG> references_{1};
};

// --- Task memory ---------------------------------------------------------------------------------

struct TaskAllocator {
  std::mutex mutex;
  IMallocSpy* spy = nullptr;  // one reference while registered
  // Set when a revoke finds spied blocks still live; the CoTaskMemFree that empties spiedBlocks
  // then finishes the revoke.
  bool spyReleasePending = false;
  std::unordered_set<void*> spiedBlocks;  // live blocks allocated while the spy was registered
};

TaskAllocator& Allocator() {
  static TaskAllocator allocator;
  return allocator;
}

// The registered spy with a reference for the caller, or null.
IMallocSpy* AcquireSpy() {
  TaskAllocator& allocator = Allocator();
  std::lock_guard<std::mutex> lock(allocator.mutex);
  // Counted under the lock, so the spy outlives a revoke that happens while the caller is still
  // using it.
  if (allocator.spy != nullptr) allocator.spy->AddRef();
  return allocator.spy;
}

}  // namespace

// --- Apartments ----------------------------------------------------------------------------------

HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
  if (pvReserved != nullptr) return E_INVALIDARG;
  // Multithreaded is the absence of this one bit, so flags of 0 ask for it.
  const bool multithreaded = (dwCoInit & COINIT_APARTMENTTHREADED) == 0;
  ThreadApartment& apartment = currentApartment;
  if (apartment.initCount == 0) {
    apartment.multithreaded = multithreaded;
    apartment.id = multithreaded ? kMultithreadedApartment : nextSingleThreadedApartment++;
    apartment.initCount = 1;
    if (multithreaded) ++multithreadedThreads;
    return S_OK;
  }
  // The count is left alone, so a call refused here must not be matched by CoUninitialize.
  if (apartment.multithreaded != multithreaded) return RPC_E_CHANGED_MODE;
  ++apartment.initCount;
  // S_FALSE is still a success and needs its own CoUninitialize.
  return S_FALSE;
}

void CoUninitialize() {
  ThreadApartment& apartment = currentApartment;
  if (apartment.initCount == 0) return;
  if (--apartment.initCount != 0) return;
  const ApartmentId left = std::exchange(apartment.id, 0);
  // A single-threaded apartment ends with its thread's last exit. The shared one ends with its
  // last thread: of two, the first leaves 1 and revokes nothing, the second leaves 0 and revokes.
  if (!apartment.multithreaded || --multithreadedThreads == 0) RevokeClassesOf(left);
}

// --- Classes -------------------------------------------------------------------------------------

HRESULT CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags,
                              LPDWORD lpdwRegister) {
  if (lpdwRegister == nullptr) return E_INVALIDARG;
  *lpdwRegister = 0;
  if (pUnk == nullptr) return E_INVALIDARG;
  const ApartmentId apartment = CurrentApartment();
  if (apartment == 0) return CO_E_NOTINITIALIZED;
  if (flags != REGCLS_MULTIPLEUSE) return E_NOTIMPL;
  ClassRegistry& registry = Classes();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // A duplicate needs the same apartment, the same class and overlapping contexts. With 5
  // registered, a second registration with 4 is refused, since 5 & 4 is 4; one with 2 is accepted.
  for (const ClassRegistration& registration : registry.registrations) {
    if (registration.apartment == apartment && IsEqualCLSID(registration.clsid, rclsid) &&
        (registration.context & dwClsContext) != 0) {
      return CO_E_OBJISREG;
    }
  }
  DWORD cookie = registry.nextCookie++;
  if (cookie == 0) cookie = registry.nextCookie++;
  pUnk->AddRef();
  registry.registrations.push_back(
      ClassRegistration{cookie, rclsid, dwClsContext, apartment, pUnk});
  *lpdwRegister = cookie;
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister) {
  const ApartmentId apartment = CurrentApartment();
  if (apartment == 0) return CO_E_NOTINITIALIZED;
  IUnknown* classObject = nullptr;
  {
    ClassRegistry& registry = Classes();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (auto it = registry.registrations.begin(); it != registry.registrations.end(); ++it) {
      if (it->cookie == dwRegister) {
        // Only the registering apartment may revoke; the registration stays in place.
        if (it->apartment != apartment) return RPC_E_WRONG_THREAD;
        classObject = it->classObject;
        registry.registrations.erase(it);
        break;
      }
    }
  }
  if (classObject == nullptr) return CO_E_OBJNOTREG;
  classObject->Release();
  return S_OK;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                         LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (CurrentApartment() == 0) return CO_E_NOTINITIALIZED;

  IUnknown* classObject = nullptr;
  {
    ClassRegistry& registry = Classes();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const ApartmentId apartment = CurrentApartment();
    for (const ClassRegistration& registration : registry.registrations) {
      if (registration.apartment == apartment && IsEqualCLSID(registration.clsid, rclsid) &&
          (registration.context & dwClsContext) != 0) {
        classObject = registration.classObject;
        // Keeps the class object alive once the lock is gone. The factory has to run unlocked,
        // because creating one object may call CoCreateInstance for another.
        classObject->AddRef();
        break;
      }
    }
  }
  if (classObject != nullptr) {
    void* factory = nullptr;
    HRESULT hr = classObject->QueryInterface(IID_IClassFactory, &factory);
    classObject->Release();
    // A query that succeeds but gives null is turned into a failure.
    if (FAILED(hr) || factory == nullptr) return FAILED(hr) ? hr : E_NOINTERFACE;
    auto* classFactory = static_cast<IClassFactory*>(factory);
    hr = classFactory->CreateInstance(pUnkOuter, riid, ppv);
    classFactory->Release();
    return hr;
  }

  // Reached only when no registration matched, so a class registered under this identifier takes
  // precedence in its apartment.
  if (IsEqualCLSID(rclsid, CLSID_StdGlobalInterfaceTable) &&
      (dwClsContext & CLSCTX_INPROC_SERVER) != 0) {
    if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
    auto* table = new GlobalInterfaceTable();
    const HRESULT hr = table->QueryInterface(riid, ppv);
    // Drops the creator's reference. After a successful query the count goes from 2 to 1, the
    // caller's; after a failed one it goes from 1 to 0 and the table object deletes itself.
    table->Release();
    return hr;
  }
  return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateFreeThreadedMarshaler(LPUNKNOWN punkOuter, LPUNKNOWN* ppunkMarshal) {
  if (ppunkMarshal == nullptr) return E_INVALIDARG;
  *ppunkMarshal = new FreeThreadedMarshaler(punkOuter);
  return S_OK;
}

// --- Task memory ---------------------------------------------------------------------------------

LPVOID CoTaskMemAlloc(SIZE_T cb) {
  IMallocSpy* spy = AcquireSpy();
  // The spy may change the size here and the pointer in PostAlloc. The block recorded is the one
  // PostAlloc gave, since the caller will free that one.
  const SIZE_T size = spy != nullptr ? spy->PreAlloc(cb) : cb;
  // malloc(0) may answer null, which would look like a failed allocation.
  void* actual = std::malloc(size != 0 ? size : 1);
  void* block = spy != nullptr ? spy->PostAlloc(actual) : actual;
  if (spy != nullptr) {
    TaskAllocator& allocator = Allocator();
    {
      std::lock_guard<std::mutex> lock(allocator.mutex);
      // The spy may have been revoked since AcquireSpy; its blocks are then no longer tracked.
      if (block != nullptr && allocator.spy == spy) allocator.spiedBlocks.insert(block);
    }
    spy->Release();
  }
  return block;
}

void CoTaskMemFree(LPVOID pv) {
  if (pv == nullptr) return;
  TaskAllocator& allocator = Allocator();
  IMallocSpy* spy = AcquireSpy();
  bool spied = false;
  {
    std::lock_guard<std::mutex> lock(allocator.mutex);
    // Erased before the memory is freed: afterwards another thread could be given the same
    // address, and its new record would be lost.
    spied = allocator.spiedBlocks.erase(pv) != 0;
  }
  // Lets the spy turn the caller's pointer back into the one malloc gave. Blocks from before its
  // registration come with FALSE.
  void* actual = spy != nullptr ? spy->PreFree(pv, spied ? TRUE : FALSE) : pv;
  std::free(actual);
  if (spy == nullptr) return;
  spy->PostFree(spied ? TRUE : FALSE);
  IMallocSpy* released = nullptr;
  {
    std::lock_guard<std::mutex> lock(allocator.mutex);
    // Finishes a postponed revoke. With two spied blocks live at the revoke, the first free leaves
    // one and changes nothing; the second empties the set and drops the spy.
    if (allocator.spyReleasePending && allocator.spy == spy && allocator.spiedBlocks.empty()) {
      released = allocator.spy;
      allocator.spy = nullptr;
      allocator.spyReleasePending = false;
    }
  }
  if (released != nullptr) released->Release();
  // Gives back AcquireSpy's reference, which is separate from the registration's reference
  // released above.
  spy->Release();
}

HRESULT CoRegisterMallocSpy(LPMALLOCSPY pMallocSpy) {
  if (pMallocSpy == nullptr) return E_INVALIDARG;
  void* spy = nullptr;
  if (FAILED(pMallocSpy->QueryInterface(IID_IMallocSpy, &spy)) || spy == nullptr) {
    return E_INVALIDARG;
  }
  TaskAllocator& allocator = Allocator();
  {
    std::lock_guard<std::mutex> lock(allocator.mutex);
    if (allocator.spy == nullptr) {
      // The reference from QueryInterface becomes the registration's own.
      allocator.spy = static_cast<IMallocSpy*>(spy);
      return S_OK;
    }
  }
  static_cast<IMallocSpy*>(spy)->Release();
  return CO_E_OBJISREG;
}

HRESULT CoRevokeMallocSpy() {
  TaskAllocator& allocator = Allocator();
  IMallocSpy* released = nullptr;
  {
    std::lock_guard<std::mutex> lock(allocator.mutex);
    if (allocator.spy == nullptr || allocator.spyReleasePending) return CO_E_OBJNOTREG;
    if (!allocator.spiedBlocks.empty()) {
      // The spy stays registered and keeps being called until its last block is freed. Until then
      // another spy is refused, and a second revoke answers CO_E_OBJNOTREG.
      allocator.spyReleasePending = true;
      return E_ACCESSDENIED;
    }
    released = allocator.spy;
    allocator.spy = nullptr;
  }
  released->Release();
  return S_OK;
}
