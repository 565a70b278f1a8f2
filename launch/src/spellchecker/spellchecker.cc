#include "spellchecker/spellchecker.h"

#include <cstdint>
#include <cstddef>

#include "spellchecker/spell_backend_factory.h"

namespace {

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

// Every Spellchecker of the environment counts in it from the end of its construction to its
// destruction. The class's holder has it from before the class is defined, and each Spellchecker
// holds it too, so that it outlasts them all, in whatever order an environment that is torn down
// finalises them. Used only on the environment's own thread.
struct Spellchecker::Population : std::enable_shared_from_this<Population> {
  std::size_t count = 0;
  // The Spellchecker constructed or found last; null once it is destroyed. Never a dead one.
  Spellchecker* last = nullptr;
};

namespace {

// The class's holder, the environment's instance data: what the class keeps for as long as the
// environment lasts.
struct ClassData {
  std::shared_ptr<Spellchecker::Population> population =
      std::make_shared<Spellchecker::Population>();
  Napi::FunctionReference constructor;
};

}  // namespace

void RegisterSpellchecker(Napi::Env env, Napi::Object exports) {
  Spellchecker::Init(env, exports);
}

Napi::Object Spellchecker::Init(Napi::Env env, Napi::Object exports) {
  // The holder is the environment's before any function of the class exists: the constructor and
  // isMisspelled reach its record through their data, and JavaScript may keep the class even when
  // a later step fails (a setter that takes it and throws).
  auto owned = std::make_unique<ClassData>();
  env.SetInstanceData<ClassData>(owned.get());
  ClassData* holder = owned.release();
  Population* population = holder->population.get();

  // isMisspelled has the descriptor that node-addon-api makes for the others (same attributes, on
  // the prototype), with a plain Node-API callback: it is the method called most.
  napi_property_descriptor isMisspelled = napi_property_descriptor();
  isMisspelled.utf8name = "isMisspelled";
  isMisspelled.method = IsMisspelled;
  isMisspelled.attributes = kMethodAttributes;
  isMisspelled.data = population;

  Napi::Function constructor = DefineClass(
      env, "Spellchecker",
      {
          InstanceMethod<&Spellchecker::IsHunspell>("isHunspell", kMethodAttributes),
          isMisspelled,
          InstanceMethod<&Spellchecker::SetDictionary>("setDictionary", kMethodAttributes),
          InstanceMethod<&Spellchecker::Add>("add", kMethodAttributes),
          InstanceMethod<&Spellchecker::Remove>("remove", kMethodAttributes),
          InstanceMethod<&Spellchecker::GetAvailableDictionaries>("getAvailableDictionaries",
                                                                  kMethodAttributes),
          InstanceMethod<&Spellchecker::GetCorrectionsForMisspelling>(
              "getCorrectionsForMisspelling", kMethodAttributes),
      },
      population);
  holder->constructor = Napi::Persistent(constructor);
  exports.Set("Spellchecker", constructor);
  return exports;
}

Spellchecker::Spellchecker(const Napi::CallbackInfo& info)
    : Napi::ObjectWrap<Spellchecker>(info),
      backend(CreateSpellBackend(info.Length() > 0)),
      population(static_cast<Population*>(info.Data())->shared_from_this()) {
  ++population->count;
  population->last = this;
}

Spellchecker::~Spellchecker() {
  --population->count;
  if (population->last == this) population->last = nullptr;
}

// The receiver's native object, without napi_unwrap's property lookup when it is the last one:
// - For a call (not a construct call), the engine runs a method of the class only with a
//   receiver that the class's constructor of this environment made; any other receiver (a plain
//   object, the prototype, a Spellchecker of another environment) fails with a TypeError before
//   the method runs. Every such object that JavaScript can reach has its native object alive:
//   the wrap's finaliser runs only once the object is gone, and a failed construction leaves
//   JavaScript no object. So while the environment holds a single Spellchecker, the receiver is
//   that one.
// - Otherwise the receiver is the last one when it is the same JavaScript object, which the wrap's
//   weak reference gives for as long as it lives.
// Either way `last` is alive: its destructor clears it. A construct call's receiver is a new
// object that the engine checked against nothing: it is unwrapped, which fails.
Spellchecker& Spellchecker::FromReceiver(napi_env env, napi_value receiver, napi_value newTarget,
                                         Population& population) {
  if (Spellchecker* last = newTarget == nullptr ? population.last : nullptr) {
    if (population.count == 1) return *last;
    const napi_value object = last->Value();
    bool same = false;
    if (object != nullptr && napi_strict_equals(env, object, receiver, &same) == napi_ok && same) {
      return *last;
    }
  }
  Spellchecker* self = Unwrap(Napi::Object(env, receiver));
  if (self->population.get() == &population) population.last = self;
  return *self;
}

Napi::Value Spellchecker::IsHunspell(const Napi::CallbackInfo& info) {
  return Napi::Boolean::New(info.Env(), backend->IsHunspell());
}

// What node-addon-api's instance-method wrapper and a member would do, in the same order (the
// receiver, the count test, the string read; a Napi::Error becomes the pending JavaScript
// exception), without building a CallbackInfo and with FromReceiver in place of napi_unwrap.
napi_value Spellchecker::IsMisspelled(napi_env env, napi_callback_info info) {
  try {
    std::size_t argc = 1;
    napi_value word = nullptr;
    napi_value receiver = nullptr;
    void* data = nullptr;
    napi_value newTarget = nullptr;
    NAPI_THROW_IF_FAILED(env, napi_get_cb_info(env, info, &argc, &word, &receiver, &data),
                         nullptr);
    NAPI_THROW_IF_FAILED(env, napi_get_new_target(env, info, &newTarget), nullptr);
    Spellchecker& self =
        FromReceiver(env, receiver, newTarget, *static_cast<Population*>(data));
    if (argc == 0) {
      ThrowBadArgument(env);
      return Napi::Env(env).Undefined();
    }
    const std::string text = ReadString(Napi::Value(env, word));
    return Napi::Boolean::New(env, self.backend->IsMisspelled(text));
  } catch (const Napi::Error& error) {
    error.ThrowAsJavaScriptException();
    return nullptr;
  }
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
