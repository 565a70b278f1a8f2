/*
 * Stands in front of the C library's open and fopen families and notes each path while recording
 * is on. Every replaced function looks up the next definition of its own name once, passes the
 * path to Record, then forwards the call and returns its result unchanged. StartRecordingOpens and
 * StopRecordingOpens switch the noting on and off and hand over the list; one mutex guards the
 * flag and the list, so opens from several threads are kept in the order they took the lock.
 */
#include "open_recorder.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex recorderMutex;
bool recording = false;
// Created by the first StartRecordingOpens and never deleted, so an open during static destruction
// cannot meet a destroyed vector. It is set before recording turns true, which is why Record uses
// it without a null check.
std::vector<std::string>* recorded = nullptr;

void Record(const char* path) {
  std::lock_guard<std::mutex> lock(recorderMutex);
  if (!recording) return;
  // A std::string cannot be built from a null pointer, and freopen may be given a null path to
  // change only the stream's mode.
  recorded->emplace_back(path != nullptr ? path : "(null)");
}

// The next definition of the function after this executable's own: the C library's.
template <typename Function>
Function Next(const char* name) {
  // RTLD_NEXT skips this executable's own definition; a default lookup could find the wrapper
  // itself and recurse without end.
  void* found = dlsym(RTLD_NEXT, name);
  if (found == nullptr) {
    std::fprintf(stderr, "open recorder: no %s after this executable\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(found);
}

// Whether the open flags say that a mode argument follows.
bool TakesMode(int flags) {
  // O_TMPFILE shares a bit with O_DIRECTORY, so the whole mask is compared: testing for any common
  // bit would take a plain directory open for one with a mode.
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

mode_t ModeArgument(int flags, std::va_list arguments) {
  // The variable argument is read only when the flags promise it, since reading an absent one is
  // undefined. Otherwise 0 is forwarded, which the real function ignores.
  return TakesMode(flags) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

namespace fuzz {

void StartRecordingOpens() {
  std::lock_guard<std::mutex> lock(recorderMutex);
  if (recorded == nullptr) recorded = new std::vector<std::string>();
  recorded->clear();
  recording = true;
}

std::vector<std::string> StopRecordingOpens() {
  std::lock_guard<std::mutex> lock(recorderMutex);
  recording = false;
  std::vector<std::string> paths;
  // The swap leaves the shared list empty, so a second stop without a new start gives no paths.
  if (recorded != nullptr) paths.swap(*recorded);
  return paths;
}

}  // namespace fuzz

// The replaced functions: every way the C library offers to open a file by name. They are
// exported (the build hides symbols by default), so that the shared libraries' calls reach them.
#define RECORDER_EXPORT __attribute__((visibility("default")))

extern "C" {

RECORDER_EXPORT FILE* fopen(const char* path, const char* mode) {
  static const auto next = Next<FILE* (*)(const char*, const char*)>("fopen");
  // Noted before the real call, so failed opens are listed too and the errno the real call sets
  // reaches the caller untouched.
  Record(path);
  return next(path, mode);
}

RECORDER_EXPORT FILE* fopen64(const char* path, const char* mode) {
  static const auto next = Next<FILE* (*)(const char*, const char*)>("fopen64");
  Record(path);
  return next(path, mode);
}

RECORDER_EXPORT FILE* freopen(const char* path, const char* mode, FILE* stream) {
  static const auto next = Next<FILE* (*)(const char*, const char*, FILE*)>("freopen");
  Record(path);
  return next(path, mode, stream);
}

RECORDER_EXPORT FILE* freopen64(const char* path, const char* mode, FILE* stream) {
  static const auto next = Next<FILE* (*)(const char*, const char*, FILE*)>("freopen64");
  Record(path);
  return next(path, mode, stream);
}

RECORDER_EXPORT int open(const char* path, int flags, ...) {
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  std::va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  Record(path);
  return next(path, flags, mode);
}

RECORDER_EXPORT int open64(const char* path, int flags, ...) {
  static const auto next = Next<int (*)(const char*, int, ...)>("open64");
  std::va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  Record(path);
  return next(path, flags, mode);
}

RECORDER_EXPORT int openat(int directory, const char* path, int flags, ...) {
  static const auto next = Next<int (*)(int, const char*, int, ...)>("openat");
  std::va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  // The path is noted as given: a relative one is not joined with the directory it is resolved
  // against.
  Record(path);
  return next(directory, path, flags, mode);
}

RECORDER_EXPORT int openat64(int directory, const char* path, int flags, ...) {
  static const auto next = Next<int (*)(int, const char*, int, ...)>("openat64");
  std::va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  Record(path);
  return next(directory, path, flags, mode);
}

// The checked forms that _FORTIFY_SOURCE builds call.
RECORDER_EXPORT int __open_2(const char* path, int flags) {
  // These forms carry no mode, so only the flags are forwarded.
  static const auto next = Next<int (*)(const char*, int)>("__open_2");
  Record(path);
  return next(path, flags);
}

RECORDER_EXPORT int __open64_2(const char* path, int flags) {
  static const auto next = Next<int (*)(const char*, int)>("__open64_2");
  Record(path);
  return next(path, flags);
}

RECORDER_EXPORT int __openat_2(int directory, const char* path, int flags) {
  static const auto next = Next<int (*)(int, const char*, int)>("__openat_2");
  Record(path);
  return next(directory, path, flags);
}

RECORDER_EXPORT int __openat64_2(int directory, const char* path, int flags) {
  static const auto next = Next<int (*)(int, const char*, int)>("__openat64_2");
  Record(path);
  return next(directory, path, flags);
}

}  // extern "C"
