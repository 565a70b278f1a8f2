// Helpers for tests that watch COM initialisation: the same on the stand-in and on real COM.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win32.h"
#include "spellchecker/spell_backend.h"
#include "spellchecker/utf_conversion.h"

namespace comtest {

enum class Apartment { kNone, kSingleThreaded, kMultithreaded };

// The calling thread's apartment, found by asking for the multithreaded model and undoing the
// request again: S_OK means the thread had none, S_FALSE the multithreaded one, and
// RPC_E_CHANGED_MODE a single-threaded one. The thread is left as it was.
inline Apartment CurrentApartment() {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (hr == RPC_E_CHANGED_MODE) return Apartment::kSingleThreaded;
  if (SUCCEEDED(hr)) CoUninitialize();
  return hr == S_OK ? Apartment::kNone : Apartment::kMultithreaded;
}

// One CoInitializeEx for a scope, balanced when it succeeded.
class ScopedComInit {
 public:
  explicit ScopedComInit(DWORD model) : result_(CoInitializeEx(nullptr, model)) {}
  ~ScopedComInit() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ScopedComInit(const ScopedComInit&) = delete;
  ScopedComInit& operator=(const ScopedComInit&) = delete;

  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// Runs the function on a new thread, which starts with no apartment, and waits for it.
template <typename Function>
void OnNewThread(Function&& function) {
  std::thread thread(std::forward<Function>(function));
  thread.join();
}

// Steps that threads take in a fixed order: Await(n) returns once steps 0 to n - 1 are done,
// and Done() marks the caller's step done. A step that never comes fails the waiting thread
// after ten seconds instead of hanging the suite.
class Steps {
 public:
  bool Await(int step) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return done_ >= step; });
  }
  void Done() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++done_;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int done_ = 0;
};

// COM interfaces declare no destructor; the object is destroyed only by its own Release.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

// A class object that counts its references and the instances asked of it. It makes none: its
// CreateInstance answers E_OUTOFMEMORY, which tells the caller that it was reached.
class CountingClass final : public IClassFactory {
 public:
  virtual ~CountingClass() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *ppvObject = static_cast<IClassFactory*>(this);
      AddRef();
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
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** ppvObject) override {
    *ppvObject = nullptr;
    ++created;
    return E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  ULONG references() const { return references_; }
  std::atomic<int> created{0};

 private:
  std::atomic<ULONG> references_{1};
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Spans as (start, end) pairs, for comparisons; UTF-16 text from UTF-8.
using Spans = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

inline Spans AsPairs(const std::vector<MisspellingSpan>& spans) {
  Spans pairs;
  for (const MisspellingSpan& span : spans) pairs.emplace_back(span.start, span.end);
  return pairs;
}

inline platform::WideString Wide(const std::string& utf8) { return Utf8ToUtf16(utf8); }

}  // namespace comtest
