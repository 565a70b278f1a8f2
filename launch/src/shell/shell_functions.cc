#include "shell/shell_functions.h"

#include "spellchecker/utf_conversion.h"

namespace {

// The first argument as UTF-16. A missing or non-string argument throws the TypeError of the
// string read. A path with a NUL is refused: the shell would only see the part before it, which
// is not the file the caller named.
platform::WideString ReadPath(const Napi::CallbackInfo& info) {
  const std::string path = info[0].As<Napi::String>().Utf8Value();
  if (path.find('\0') != std::string::npos) {
    throw Napi::TypeError::New(info.Env(), "The path must not contain null bytes");
  }
  return Utf8ToUtf16(path);
}

}  // namespace

void ShowOpenWithDialog(const platform::WideChar* path) {
  OPENASINFO info = {};
  info.pcszFile = path;
  info.pcszClass = nullptr;
  info.oaifInFlags = static_cast<OPEN_AS_INFO_FLAGS>(OAIF_EXEC | OAIF_HIDE_REGISTRATION);
  SHOpenWithDialog(nullptr, &info);
}

void ShowFileProperties(const platform::WideChar* path) {
  SHObjectProperties(nullptr, SHOP_FILEPATH, path, nullptr);
}

void OpenAs(const Napi::CallbackInfo& info) {
  ShowOpenWithDialog(ReadPath(info).c_str());
}

void OpenProperties(const Napi::CallbackInfo& info) {
  ShowFileProperties(ReadPath(info).c_str());
}

void RegisterShellFunctions(Napi::Env env, Napi::Object exports) {
  // Each function is made before its key; both have no name of their own.
  Napi::Function openAs = Napi::Function::New<OpenAs>(env);
  exports.Set(Napi::String::New(env, "openAs", 6), openAs);
  Napi::Function openProperties = Napi::Function::New<OpenProperties>(env);
  exports.Set(Napi::String::New(env, "openProperties", 14), openProperties);
}
