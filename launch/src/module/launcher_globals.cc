/*
 * Writes a fixed table of names and strings onto the JavaScript global object, in table order.
 */
#include "module/launcher_globals.h"

#include <cstddef>

namespace {

struct LauncherGlobal {
  const char* name;
  const char* value;
  // Must equal the byte count of value: "app.asar" is 8.
  std::size_t length;
};

constexpr LauncherGlobal kLauncherGlobals[] = {
    {"addonPath", "app.asar", 8},
    {"entry", "noctra://app/velquist/window.html", 33},
    {"scheme", "noctra", 6},
};

}  // namespace

void SetLauncherGlobals(Napi::Env env) {
  Napi::Object global = env.Global();
  for (const LauncherGlobal& property : kLauncherGlobals) {
    global.Set(property.name, Napi::String::New(env, property.value, property.length));
  }
}
