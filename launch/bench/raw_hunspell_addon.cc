// Hunspell called directly, loaded into the same node process as launch.node, so that
// bench/spellchecker_bench.js times both side by side. Built with the benchmarks only, never
// shipped. Plain Node-API (no node-addon-api); one state per environment (its instance data).
//
//   open(affix, dictionary)       loads the dictionary of the loops
//   openFloor(affix, dictionary)  loads the dictionary of floor()
//   setWords(words)               the word list of the loops (an array of strings, as UTF-8,
//                                 or of Buffers, as their bytes)
//   spell(rounds)                 Hunspell::spell over the list, rounds times; answers the count
//                                 of misspelled words per round
//   suggest(first, count)         Hunspell::suggest for words [first, first + count); answers the
//                                 count of suggestions
//   construct(affix, dictionary)  makes a Hunspell object (and keeps it until drop())
//   drop()                        deletes the object that construct() made
//   floor(word)                   the least a binding can do: the argument read into a stack
//                                 buffer, Hunspell::spell, a boolean (true when misspelled); over
//                                 a dictionary object of its own, as launch.node has one
#include <hunspell.hxx>
#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct State {
  std::unique_ptr<Hunspell> dictionary;
  std::unique_ptr<Hunspell> floorDictionary;
  std::unique_ptr<Hunspell> constructed;
  std::vector<std::string> words;
};

// Throws a JavaScript Error and answers false when the status is not napi_ok.
bool Ok(napi_env env, napi_status status, const char* what) {
  if (status == napi_ok) return true;
  bool pending = false;
  napi_is_exception_pending(env, &pending);
  if (!pending) napi_throw_error(env, nullptr, what);
  return false;
}

// The call's arguments and its state; false (with a JavaScript exception) when fewer than
// `count` arguments came.
bool Arguments(napi_env env, napi_callback_info info, std::size_t count, napi_value* argv,
               State** state) {
  std::size_t argc = count;
  void* data = nullptr;
  if (!Ok(env, napi_get_cb_info(env, info, &argc, argv, nullptr, &data), "napi_get_cb_info")) {
    return false;
  }
  *state = static_cast<State*>(data);
  if (argc < count) {
    napi_throw_type_error(env, nullptr, "missing argument");
    return false;
  }
  return true;
}

bool ReadString(napi_env env, napi_value value, std::string* out) {
  std::size_t length = 0;
  if (!Ok(env, napi_get_value_string_utf8(env, value, nullptr, 0, &length), "a string")) {
    return false;
  }
  out->resize(length);
  return Ok(env, napi_get_value_string_utf8(env, value, out->data(), length + 1, &length), "a string");
}

bool ReadCount(napi_env env, napi_value value, std::uint32_t* out) {
  return Ok(env, napi_get_value_uint32(env, value, out), "a count");
}

napi_value Number(napi_env env, double value) {
  napi_value result = nullptr;
  Ok(env, napi_create_double(env, value, &result), "napi_create_double");
  return result;
}

bool HaveDictionary(napi_env env, const State& state) {
  if (state.dictionary) return true;
  napi_throw_error(env, nullptr, "open() first");
  return false;
}

// Reads both paths, then makes the object.
bool MakeDictionary(napi_env env, napi_value* argv, std::unique_ptr<Hunspell>* slot) {
  std::string affix, dictionary;
  if (!ReadString(env, argv[0], &affix) || !ReadString(env, argv[1], &dictionary)) return false;
  *slot = std::make_unique<Hunspell>(affix.c_str(), dictionary.c_str());
  return true;
}

// open, openFloor and construct: the two paths in, the object into the state's `Slot`.
template <std::unique_ptr<Hunspell> State::*Slot>
napi_value Load(napi_env env, napi_callback_info info) {
  napi_value argv[2];
  State* state = nullptr;
  if (Arguments(env, info, 2, argv, &state)) MakeDictionary(env, argv, &(state->*Slot));
  return nullptr;
}

// A string as UTF-8, or a Buffer's bytes as they are.
bool ReadWord(napi_env env, napi_value value, std::string* out) {
  bool buffer = false;
  if (!Ok(env, napi_is_buffer(env, value, &buffer), "napi_is_buffer")) return false;
  if (!buffer) return ReadString(env, value, out);
  void* data = nullptr;
  std::size_t length = 0;
  if (!Ok(env, napi_get_buffer_info(env, value, &data, &length), "a Buffer")) return false;
  out->assign(static_cast<const char*>(data), length);
  return true;
}

napi_value SetWords(napi_env env, napi_callback_info info) {
  napi_value list;
  State* state = nullptr;
  std::uint32_t length = 0;
  if (!Arguments(env, info, 1, &list, &state) ||
      !Ok(env, napi_get_array_length(env, list, &length), "an array")) {
    return nullptr;
  }
  std::vector<std::string> words(length);
  for (std::uint32_t i = 0; i < length; ++i) {
    napi_value element;
    if (!Ok(env, napi_get_element(env, list, i, &element), "napi_get_element") ||
        !ReadWord(env, element, &words[i])) {
      return nullptr;
    }
  }
  state->words = std::move(words);
  return nullptr;
}

napi_value Spell(napi_env env, napi_callback_info info) {
  napi_value argv[1];
  State* state = nullptr;
  std::uint32_t rounds = 0;
  if (!Arguments(env, info, 1, argv, &state) || !ReadCount(env, argv[0], &rounds) ||
      !HaveDictionary(env, *state)) {
    return nullptr;
  }
  std::size_t misspelled = 0;
  for (std::uint32_t round = 0; round < rounds; ++round) {
    for (const std::string& word : state->words) misspelled += state->dictionary->spell(word) ? 0 : 1;
  }
  return Number(env, rounds ? static_cast<double>(misspelled / rounds) : 0.0);
}

napi_value Suggest(napi_env env, napi_callback_info info) {
  napi_value argv[2];
  State* state = nullptr;
  std::uint32_t first = 0, count = 0;
  if (!Arguments(env, info, 2, argv, &state) || !ReadCount(env, argv[0], &first) ||
      !ReadCount(env, argv[1], &count) || !HaveDictionary(env, *state)) {
    return nullptr;
  }
  std::size_t suggestions = 0;
  for (std::size_t i = first; i < std::size_t{first} + count && i < state->words.size(); ++i) {
    suggestions += state->dictionary->suggest(state->words[i]).size();
  }
  return Number(env, static_cast<double>(suggestions));
}

napi_value Drop(napi_env env, napi_callback_info info) {
  State* state = nullptr;
  if (Arguments(env, info, 0, nullptr, &state)) state->constructed.reset();
  return nullptr;
}

napi_value Floor(napi_env env, napi_callback_info info) {
  std::size_t argc = 1;
  napi_value word;
  void* data = nullptr;
  if (!Ok(env, napi_get_cb_info(env, info, &argc, &word, nullptr, &data), "napi_get_cb_info")) {
    return nullptr;
  }
  if (argc < 1) {
    napi_throw_error(env, nullptr, "Bad argument.");
    return nullptr;
  }
  char buffer[256];
  std::size_t length = 0;
  if (!Ok(env, napi_get_value_string_utf8(env, word, buffer, sizeof buffer, &length), "a string")) {
    return nullptr;
  }
  const auto* state = static_cast<const State*>(data);
  const bool misspelled =
      state->floorDictionary && !state->floorDictionary->spell(std::string(buffer, length));
  napi_value result = nullptr;
  Ok(env, napi_get_boolean(env, misspelled, &result), "napi_get_boolean");
  return result;
}

void DeleteState(napi_env, void* data, void*) {
  delete static_cast<State*>(data);
}

}  // namespace

NAPI_MODULE_INIT() {
  auto state = std::make_unique<State>();
  const auto function = [&state](const char* name, napi_callback callback) {
    return napi_property_descriptor{name,    nullptr, callback,        nullptr,
                                    nullptr, nullptr, napi_enumerable, state.get()};
  };
  const napi_property_descriptor functions[] = {
      function("open", Load<&State::dictionary>),
      function("openFloor", Load<&State::floorDictionary>),
      function("setWords", SetWords),
      function("spell", Spell),
      function("suggest", Suggest),
      function("construct", Load<&State::constructed>),
      function("drop", Drop),
      function("floor", Floor),
  };
  if (!Ok(env, napi_define_properties(env, exports, sizeof functions / sizeof functions[0], functions),
          "napi_define_properties") ||
      !Ok(env, napi_set_instance_data(env, state.get(), DeleteState, nullptr),
          "napi_set_instance_data")) {
    return nullptr;
  }
  state.release();
  return exports;
}
