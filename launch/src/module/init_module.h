#pragma once

#include <napi.h>

// The module's init function. In a renderer (the global object has "navigator") it fills the
// exports; in the main process it starts the application. Answers the exports object it got.
Napi::Object InitModule(Napi::Env env, Napi::Object exports);
