#include "module/init_module.h"

#include "module/launcher_globals.h"
#include "module/startup_failure.h"
#include "shell/shell_functions.h"
#include "spellchecker/spellchecker.h"

namespace {

// The application's require: Module.createRequire(main module's filename), taken from
// process.mainModule. The result is bound to the main module, so it works with undefined as this,
// loads "electron" as the application does, and resolves "./diri.js" from the directory of the
// application's main script.
Napi::Function GetApplicationRequire(Napi::Env env) {
  Napi::Value mainModule = env.Global().Get("process").As<Napi::Object>().Get("mainModule");
  if (!mainModule.IsObject()) {
    throw Napi::Error::New(env, "The application has no CommonJS main module to require from");
  }
  Napi::Object main = mainModule.As<Napi::Object>();
  Napi::Object moduleClass = main.Get("constructor").As<Napi::Object>();
  Napi::Function createRequire = moduleClass.Get("createRequire").As<Napi::Function>();
  return createRequire.Call(moduleClass, {main.Get("filename")}).As<Napi::Function>();
}

void StartApplication(Napi::Env env) {
  Napi::Function require = GetApplicationRequire(env);
  Napi::String electronName = Napi::String::New(env, "electron");
  Napi::Object electron = require.Call(env.Undefined(), {electronName}).As<Napi::Object>();

  SetLauncherGlobals(env);

  bool failed = false;
  try {
    Napi::String entryName = Napi::String::New(env, "./diri.js");
    Napi::Value entry = require.Call(env.Undefined(), {entryName});
    Napi::String empty = Napi::String::New(env, "", 0);
    entry.As<Napi::Function>().Call(env.Undefined(), {empty});
  } catch (const Napi::Error&) {
    // The JavaScript exception was taken off the engine when the error was made; drop it.
    failed = true;
  }
  if (failed) ShowErrorAndQuit(env, electron, Napi::String::New(env, "5"));
}

}  // namespace

Napi::Object InitModule(Napi::Env env, Napi::Object exports) {
  const bool renderer = env.Global().Has("navigator");
  if (renderer) {
    RegisterSpellchecker(env, exports);
    RegisterShellFunctions(env, exports);
  } else {
    StartApplication(env);
  }
  return exports;
}

NODE_API_MODULE(launch, InitModule)
