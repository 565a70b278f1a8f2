/*
 * Ends a failed start in one of two ways, chosen by what process.env holds at the time of the
 * call. Every JavaScript object is looked up by name when needed, and each method is called with
 * its owner as this.
 */
#include "module/startup_failure.h"

#include "platform/process.h"

namespace {

// Only undefined, the number 0 and the empty string count as not set; the comparisons are
// strict, so the string "0" counts as set.
bool RunsAsNode(const Napi::Env& env) {
  Napi::Value value = env.Global()
                          .Get("process")
                          .As<Napi::Object>()
                          .Get("env")
                          .As<Napi::Object>()
                          .Get("ELECTRON_RUN_AS_NODE");
  if (value.Type() == napi_undefined) return false;
  // StrictEquals converts nothing, so each value that means "not set" needs a test of its own
  // type.
  if (value.StrictEquals(Napi::Number::New(env, 0.0))) return false;
  if (value.StrictEquals(Napi::String::New(env, "", 0))) return false;
  return true;
}

}  // namespace

void ConsoleError(const Napi::Env& env, const Napi::Value& message) {
  Napi::Object console = env.Global().Get("console").As<Napi::Object>();
  console.Get("error").As<Napi::Function>().Call(console, {message});
}

void ShowErrorAndQuit(const Napi::Env& env, const Napi::Object& electron,
                      const Napi::String& message) {
  if (RunsAsNode(env)) {
    ConsoleError(env, message);
    // Does not return, so the dialog code below runs only outside Node mode.
    platform::ExitImmediately(1);
  }

  Napi::Object dialog = electron.Get("dialog").As<Napi::Object>();
  Napi::Function showErrorBox = dialog.Get("showErrorBox").As<Napi::Function>();
  showErrorBox.Call(dialog, {Napi::String::New(env, "Error"), message});

  Napi::Object app = electron.Get("app").As<Napi::Object>();
  app.Get("quit").As<Napi::Function>().Call(app, {});
}
