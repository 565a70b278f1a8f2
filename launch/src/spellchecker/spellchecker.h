// The JavaScript class Spellchecker: one native object per JavaScript object, each owning one
// spell backend, chosen when the object is constructed.
#pragma once

#include <napi.h>

#include <memory>
#include <string>
#include <vector>

#include "spellchecker/spell_backend.h"

// Defines the class and sets exports.Spellchecker.
void RegisterSpellchecker(Napi::Env env, Napi::Object exports);

// A JavaScript array of the strings, in order; each string ends at its first NUL.
Napi::Array StringListToArray(Napi::Env env, std::vector<std::string> list);

class Spellchecker : public Napi::ObjectWrap<Spellchecker> {
 public:
  static Napi::Object Init(Napi::Env env, Napi::Object exports);

  // With any argument the object gets a Hunspell backend; with none the Windows
  // spell-checking service when it is usable.
  explicit Spellchecker(const Napi::CallbackInfo& info);
  ~Spellchecker() override;

  // The Spellcheckers alive in one environment (spellchecker.cc).
  struct Population;

 private:
  // isMisspelled, the method called most, is a plain Node-API callback (spellchecker.cc).
  static napi_value IsMisspelled(napi_env env, napi_callback_info info);
  // The native object of a method call's receiver; throws Napi::Error when there is none. The
  // new target is that of the call: null unless it is a construct call.
  static Spellchecker& FromReceiver(napi_env env, napi_value receiver, napi_value newTarget,
                                    Population& population);

  Napi::Value IsHunspell(const Napi::CallbackInfo& info);
  Napi::Value SetDictionary(const Napi::CallbackInfo& info);
  void Add(const Napi::CallbackInfo& info);
  void Remove(const Napi::CallbackInfo& info);
  Napi::Value GetAvailableDictionaries(const Napi::CallbackInfo& info);
  Napi::Value GetCorrectionsForMisspelling(const Napi::CallbackInfo& info);

  std::unique_ptr<SpellBackend> backend;
  // Shared with the environment and the other Spellcheckers of it; counts this object once it is
  // constructed.
  std::shared_ptr<Population> population;
};
