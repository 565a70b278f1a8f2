// Helpers for tests that watch COM initialisation: the same on the stand-in and on real COM.
#pragma once

#include <thread>
#include <utility>

#include "platform/win32.h"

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

}  // namespace comtest
