// Linked only into a test build of the module (with -Wl,--wrap=napi_set_instance_data): every
// instance data that an environment takes, and every one it frees, is written as a line "set" or
// "freed" to the file that LAUNCH_INSTANCE_DATA_LOG names, so that a test can count them.
#include <node_api.h>

#include <cstdio>
#include <cstdlib>

extern "C" napi_status __real_napi_set_instance_data(napi_env env, void* data,
                                                     napi_finalize finalize, void* hint);

namespace {

struct Finalizer {
  napi_finalize finalize;
  void* hint;
};

void Record(const char* event) {
  const char* file = std::getenv("LAUNCH_INSTANCE_DATA_LOG");
  if (file == nullptr) return;
  if (std::FILE* log = std::fopen(file, "a")) {
    std::fprintf(log, "%s\n", event);
    std::fclose(log);
  }
}

void Finalize(napi_env env, void* data, void* hint) {
  auto* finalizer = static_cast<Finalizer*>(hint);
  if (finalizer->finalize != nullptr) finalizer->finalize(env, data, finalizer->hint);
  delete finalizer;
  Record("freed");
}

}  // namespace

extern "C" napi_status __wrap_napi_set_instance_data(napi_env env, void* data,
                                                     napi_finalize finalize, void* hint) {
  auto* finalizer = new Finalizer{finalize, hint};
  const napi_status status = __real_napi_set_instance_data(env, data, Finalize, finalizer);
  if (status == napi_ok) {
    Record("set");
  } else {
    delete finalizer;
  }
  return status;
}
