#pragma once

#include <napi.h>

// Sets the launcher's string properties on the global object of the main process: addonPath,
// entry and scheme, in that order. A failed Node-API call throws Napi::Error; properties set
// before it stay.
void SetLauncherGlobals(Napi::Env env);
