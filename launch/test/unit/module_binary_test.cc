// The built module file, loaded as a plain library: its API-version export needs no host.
#include <gtest/gtest.h>

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using GetApiVersion = std::int32_t (*)();

GetApiVersion FindApiVersionExport() {
#ifdef _WIN32
  HMODULE module = LoadLibraryA(LAUNCH_MODULE_PATH);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<GetApiVersion>(
      reinterpret_cast<void*>(GetProcAddress(module, "node_api_module_get_api_version_v1")));
#else
  // A stand-in host provides every Node-API and libuv symbol; binding all of the module's
  // imports at once also shows that it needs nothing else from its host.
  if (dlopen(LAUNCH_FAKE_HOST_PATH, RTLD_NOW | RTLD_GLOBAL) == nullptr) return nullptr;
  void* module = dlopen(LAUNCH_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<GetApiVersion>(dlsym(module, "node_api_module_get_api_version_v1"));
#endif
}

TEST(ModuleBinary, AnswersNodeApiVersion8) {
  GetApiVersion getApiVersion = FindApiVersionExport();
  ASSERT_NE(getApiVersion, nullptr) << LAUNCH_MODULE_PATH;
  EXPECT_EQ(getApiVersion(), 8);
}

}  // namespace
