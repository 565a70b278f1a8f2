// Owners for COM references and COM task-memory strings.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "platform/win32.h"

namespace platform {

// Holds at most one reference to a COM interface and gives it back with Release when it is
// dropped: on Reset, on assignment, and on destruction.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}  // implicit, as for a raw pointer
  ComPtr(const ComPtr& other) : pointer_(other.pointer_) {
    if (pointer_ != nullptr) pointer_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Takes over a reference that the caller owns.
  static ComPtr Adopt(T* pointer) {
    ComPtr owner;
    owner.pointer_ = pointer;
    return owner;
  }

  T* Get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  // Releases the reference held, if any; the holder is null afterwards.
  void Reset() {
    if (T* pointer = std::exchange(pointer_, nullptr)) pointer->Release();
  }

  // For an out parameter: releases the reference held and gives the address to fill.
  T** Put() {
    Reset();
    return &pointer_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

 private:
  T* pointer_ = nullptr;
};

struct CoTaskMemDeleter {
  void operator()(void* block) const { CoTaskMemFree(block); }
};

// A NUL-terminated string that a COM call allocated; freed with CoTaskMemFree.
using CoTaskMemString = std::unique_ptr<WideChar, CoTaskMemDeleter>;

}  // namespace platform
