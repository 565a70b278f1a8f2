// A test-only add-on that registers the scripted spelling service (test/unit/scripted_spell_service.*)
// with the process's COM, so that launch.node, loaded into the same process, finds it through
// CoCreateInstance (Windows only: off Windows each module has its own copy of the stand-in COM).
//
//   register(languages)  joins the calling thread's single-threaded apartment (CoInitializeEx,
//                        COINIT_APARTMENTTHREADED) and registers the service there; languages is
//                        [{ tag, misspelled: [word...], suggestions: [[word, [suggestion...]]...] }]
//   revoke()             revokes the service and leaves the apartment again
//   log()                what the service was asked and what is still live:
//                        { supportQueries, createdCheckers, suggestQueries, addedWords,
//                          checkedTexts, factoriesCreated, liveObjects, stringsOutstanding }
//
// Call all three from the JS main thread: that is where launch.node's backend initialises COM,
// and a class object serves only the apartment that registered it.
#include <napi.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32.h"
#include "scripted_spell_service.h"
#include "spellchecker/utf_conversion.h"

namespace {

struct Registration {
  HRESULT comInit = E_FAIL;
  std::unique_ptr<scripted::ScriptedSpellService> service;
};

// Never destroyed: nothing calls COM while the process unloads its DLLs.
Registration& Current() {
  static Registration* registration = new Registration();
  return *registration;
}

std::string Hex(HRESULT hr) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) {
    text += kDigits[(static_cast<std::uint32_t>(hr) >> shift) & 0xF];
  }
  return text;
}

std::vector<std::string> ReadStrings(const Napi::Value& value) {
  std::vector<std::string> strings;
  if (value.IsUndefined()) return strings;
  const Napi::Array array = value.As<Napi::Array>();
  for (std::uint32_t i = 0; i < array.Length(); ++i) {
    strings.push_back(array.Get(i).As<Napi::String>().Utf8Value());
  }
  return strings;
}

std::vector<scripted::Language> ReadLanguages(const Napi::Array& array) {
  std::vector<scripted::Language> languages;
  for (std::uint32_t i = 0; i < array.Length(); ++i) {
    const Napi::Object entry = array.Get(i).As<Napi::Object>();
    scripted::Language language;
    language.tag = entry.Get("tag").As<Napi::String>().Utf8Value();
    language.misspelled = ReadStrings(entry.Get("misspelled"));
    const Napi::Value suggestions = entry.Get("suggestions");
    if (!suggestions.IsUndefined()) {
      const Napi::Array pairs = suggestions.As<Napi::Array>();
      for (std::uint32_t k = 0; k < pairs.Length(); ++k) {
        const Napi::Array pair = pairs.Get(k).As<Napi::Array>();
        language.suggestions.emplace_back(pair.Get(0u).As<Napi::String>().Utf8Value(),
                                          ReadStrings(pair.Get(1u)));
      }
    }
    languages.push_back(std::move(language));
  }
  return languages;
}

Napi::Array ToArray(Napi::Env env, const std::vector<std::string>& strings) {
  Napi::Array array = Napi::Array::New(env, strings.size());
  for (std::size_t i = 0; i < strings.size(); ++i) {
    array.Set(static_cast<std::uint32_t>(i), Napi::String::New(env, strings[i]));
  }
  return array;
}

void Register(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  Registration& registration = Current();
  if (registration.service) throw Napi::Error::New(env, "The service is registered already");
  std::vector<scripted::Language> languages = ReadLanguages(info[0].As<Napi::Array>());

  const HRESULT comInit = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(comInit)) {
    throw Napi::Error::New(env, "CoInitializeEx (single-threaded) failed: " + Hex(comInit));
  }
  auto service = std::make_unique<scripted::ScriptedSpellService>(std::move(languages));
  const HRESULT registered = service->Registration();
  if (FAILED(registered)) {
    service.reset();
    CoUninitialize();
    throw Napi::Error::New(env, "CoRegisterClassObject failed: " + Hex(registered));
  }
  registration.comInit = comInit;
  registration.service = std::move(service);
}

void Revoke(const Napi::CallbackInfo& info) {
  Registration& registration = Current();
  if (!registration.service) throw Napi::Error::New(info.Env(), "The service is not registered");
  registration.service.reset();
  CoUninitialize();
}

Napi::Value Log(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  const Registration& registration = Current();
  if (!registration.service) throw Napi::Error::New(env, "The service is not registered");
  const scripted::ScriptedSpellService& service = *registration.service;

  std::vector<std::string> checked;
  for (const platform::WideString& text : service.CheckedTexts()) {
    checked.push_back(Utf16ToUtf8(text));
  }
  Napi::Object log = Napi::Object::New(env);
  log.Set("supportQueries", ToArray(env, service.SupportQueries()));
  log.Set("createdCheckers", ToArray(env, service.CreatedCheckers()));
  log.Set("suggestQueries", ToArray(env, service.SuggestQueries()));
  log.Set("addedWords", ToArray(env, service.AddedWords()));
  log.Set("checkedTexts", ToArray(env, checked));
  log.Set("factoriesCreated", Napi::Number::New(env, service.FactoriesCreated()));
  log.Set("liveObjects", Napi::Number::New(env, service.LiveObjects()));
  log.Set("stringsOutstanding", Napi::Number::New(env, service.StringsOutstanding()));
  return log;
}

Napi::Object Init(Napi::Env env, Napi::Object exports) {
  exports.Set("register", Napi::Function::New<Register>(env, "register"));
  exports.Set("revoke", Napi::Function::New<Revoke>(env, "revoke"));
  exports.Set("log", Napi::Function::New<Log>(env, "log"));
  return exports;
}

}  // namespace

NODE_API_MODULE(scripted_service_addon, Init)
