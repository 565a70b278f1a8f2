#include "spellchecker/spellchecker.h"

#include <cstdint>
#include <cstddef>

#include "platform/process.h"
#include "spellchecker/spell_backend_factory.h"

namespace {

constexpr char kPreferHunspell[] = "SPELLCHECKER_PREFER_HUNSPELL";
constexpr char kDefaultDirectory[] = ".";

// A plain Error thrown into JavaScript; the caller then returns at once.
void ThrowBadArgument(Napi::Env env) {
  Napi::Error::New(env, "Bad argument.").ThrowAsJavaScriptException();
}

// The string as UTF-8, as Napi::String::Utf8Value reads it: a value that is not a string throws
// Napi::Error (a TypeError in JavaScript), with no coercion. Words are short, so one read into a
// stack buffer usually takes the whole string; a longer one is measured and read again.
std::string ReadString(const Napi::Value& value) {
  char buffer[256];
  std::size_t length = 0;
  napi_status status =
      napi_get_value_string_utf8(value.Env(), value, buffer, sizeof buffer, &length);
  NAPI_THROW_IF_FAILED(value.Env(), status, std::string());
  // A cut read stops short of the end by less than one character (at most four bytes).
  if (length + 4 < sizeof buffer) return std::string(buffer, length);
  return value.As<Napi::String>().Utf8Value();
}

constexpr auto kMethodAttributes =
    static_cast<napi_property_attributes>(napi_writable | napi_configurable);

}  // namespace

void RegisterSpellchecker(Napi::Env env, Napi::Object exports) {
  Spellchecker::Init(env, exports);
}

Napi::Object Spellchecker::Init(Napi::Env env, Napi::Object exports) {
  Napi::Function constructor = DefineClass(
      env, "Spellchecker",
      {
          InstanceMethod<&Spellchecker::IsHunspell>("isHunspell", kMethodAttributes),
          InstanceMethod<&Spellchecker::IsMisspelled>("isMisspelled", kMethodAttributes),
          InstanceMethod<&Spellchecker::SetDictionary>("setDictionary", kMethodAttributes),
          InstanceMethod<&Spellchecker::Add>("add", kMethodAttributes),
          InstanceMethod<&Spellchecker::Remove>("remove", kMethodAttributes),
          InstanceMethod<&Spellchecker::GetAvailableDictionaries>("getAvailableDictionaries",
                                                                  kMethodAttributes),
          InstanceMethod<&Spellchecker::GetCorrectionsForMisspelling>(
              "getCorrectionsForMisspelling", kMethodAttributes),
      });

  // The environment owns the constructor reference only once it is its instance data; a
  // registration that fails before that releases it here.
  auto holder = std::make_unique<Napi::FunctionReference>(Napi::Persistent(constructor));
  exports.Set("Spellchecker", constructor);
  env.SetInstanceData<Napi::FunctionReference>(holder.get());
  holder.release();
  return exports;
}

Spellchecker::Spellchecker(const Napi::CallbackInfo& info)
    : Napi::ObjectWrap<Spellchecker>(info) {
  // The factory reads the preference from the environment; only the argument count matters.
  if (info.Length() > 0) {
    platform::SetEnvironmentValue(kPreferHunspell, "true");
  } else {
    platform::RemoveEnvironmentValue(kPreferHunspell);
  }
  backend = CreateSpellBackend();
}

Spellchecker::~Spellchecker() = default;

Napi::Value Spellchecker::IsHunspell(const Napi::CallbackInfo& info) {
  return Napi::Boolean::New(info.Env(), backend->IsHunspell());
}

Napi::Value Spellchecker::IsMisspelled(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  if (info.Length() == 0) {
    ThrowBadArgument(env);
    return env.Undefined();
  }
  const std::string word = ReadString(info[0]);
  return Napi::Boolean::New(env, backend->IsMisspelled(word));
}

Napi::Value Spellchecker::SetDictionary(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  if (info.Length() == 0) {
    ThrowBadArgument(env);
    return env.Undefined();
  }
  const std::string language = ReadString(info[0]);
  std::string directory = kDefaultDirectory;
  if (info.Length() >= 2) directory = ReadString(info[1]);
  return Napi::Boolean::New(env, backend->SetDictionary(language, directory));
}

void Spellchecker::Add(const Napi::CallbackInfo& info) {
  if (info.Length() == 0) {
    ThrowBadArgument(info.Env());
    return;
  }
  backend->Add(ReadString(info[0]));
}

void Spellchecker::Remove(const Napi::CallbackInfo& info) {
  if (info.Length() == 0) {
    ThrowBadArgument(info.Env());
    return;
  }
  backend->Remove(ReadString(info[0]));
}

Napi::Value Spellchecker::GetAvailableDictionaries(const Napi::CallbackInfo& info) {
  const std::string directory = info.Length() >= 1 ? ReadString(info[0]) : kDefaultDirectory;
  return StringListToArray(info.Env(), backend->GetAvailableDictionaries(directory));
}

Napi::Value Spellchecker::GetCorrectionsForMisspelling(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  if (info.Length() == 0) {
    ThrowBadArgument(env);
    return env.Undefined();
  }
  const std::string word = ReadString(info[0]);
  return StringListToArray(env, backend->GetCorrectionsForMisspelling(word));
}

Napi::Array StringListToArray(Napi::Env env, std::vector<std::string> list) {
  Napi::Array array = Napi::Array::New(env, list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    array.Set(static_cast<std::uint32_t>(i), Napi::String::New(env, list[i].c_str()));
  }
  return array;
}
