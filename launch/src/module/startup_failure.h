#pragma once

#include <napi.h>

// Reports a failed start of the application and ends it.
//
// When process.env.ELECTRON_RUN_AS_NODE counts as set (anything but undefined, the number 0 and
// the empty string), the message goes to console.error and the process ends with status 1; this
// road does not return. Otherwise Electron's dialog.showErrorBox("Error", message) is shown and
// then app.quit() is called. A failed Node-API call, or JavaScript that throws, raises Napi::Error;
// neither road falls back to the other.
void ShowErrorAndQuit(const Napi::Env& env, const Napi::Object& electron,
                      const Napi::String& message);

// console.error(message).
void ConsoleError(const Napi::Env& env, const Napi::Value& message);
