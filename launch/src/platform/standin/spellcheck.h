// Stand-in for the Windows spell-checking service's interfaces (systems other than Windows).
//
// Only the interfaces: no service is registered here. Tests register one of their own with
// CoRegisterClassObject under CLSID_SpellCheckerFactory.
#pragma once

#include "platform/standin/com.h"

// Used with CoCreateInstance to get a factory. The IIDs below are what QueryInterface and creation
// calls compare by value, so a single wrong digit makes an object seem not to support the
// interface.
inline constexpr CLSID CLSID_SpellCheckerFactory = {
    0x7AB36653, 0x1796, 0x484B, {0xBD, 0xFA, 0xE7, 0x4F, 0x1D, 0xB7, 0xC1, 0xDC}};
inline constexpr IID IID_ISpellCheckerFactory = {
    0x8E018A9D, 0x2415, 0x4677, {0xBF, 0x08, 0x79, 0x4E, 0xA6, 0x1F, 0x94, 0xBB}};
inline constexpr IID IID_ISpellChecker = {
    0xB6FD0B71, 0xE2BC, 0x4653, {0x8D, 0x05, 0xF1, 0x97, 0xE4, 0x12, 0x77, 0x0B}};
inline constexpr IID IID_IEnumSpellingError = {
    0x803E3BD4, 0x2828, 0x4410, {0x82, 0x90, 0x41, 0x8D, 0x1D, 0x73, 0xC7, 0x62}};
inline constexpr IID IID_ISpellingError = {
    0xB7C82D61, 0xFBE8, 0x4B47, {0x9B, 0x27, 0x6C, 0x0D, 0x2E, 0x0D, 0xE0, 0xA3}};

// These numbers cross the interface through get_CorrectiveAction, so caller and implementation
// must agree on them.
enum CORRECTIVE_ACTION {
  CORRECTIVE_ACTION_NONE = 0,
  CORRECTIVE_ACTION_GET_SUGGESTIONS = 1,
  CORRECTIVE_ACTION_REPLACE = 2,
  CORRECTIVE_ACTION_DELETE = 3,
};

// Named by ISpellChecker's signatures only.
struct ISpellCheckerChangedEventHandler;
// Incomplete types are enough because the signatures only pass pointers to them.
struct IOptionDescription;

// Results come back through val and the HRESULT carries only success or failure. By COM
// convention, the caller frees a returned LPWSTR with CoTaskMemFree.
struct ISpellingError : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_StartIndex(ULONG* val) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Length(ULONG* val) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CorrectiveAction(CORRECTIVE_ACTION* val) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Replacement(LPWSTR* val) = 0;

 protected:
  ~ISpellingError() = default;
};

// Unlike IEnumString::Next, this hands out one error per call and takes no count. There is no
// Reset or Clone, so a second pass needs a new enumerator from the checker.
struct IEnumSpellingError : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Next(ISpellingError** val) = 0;

 protected:
  ~IEnumSpellingError() = default;
};

// Declaration order fixes the vtable slots. Add and Ignore share a signature, as do Check and
// ComprehensiveCheck, so swapping either pair would still compile but break the match with the
// Windows layout.
struct ISpellChecker : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_LanguageTag(LPWSTR* val) = 0;
  virtual HRESULT STDMETHODCALLTYPE Check(LPCWSTR text, IEnumSpellingError** val) = 0;
  virtual HRESULT STDMETHODCALLTYPE Suggest(LPCWSTR word, IEnumString** val) = 0;
  virtual HRESULT STDMETHODCALLTYPE Add(LPCWSTR word) = 0;
  virtual HRESULT STDMETHODCALLTYPE Ignore(LPCWSTR word) = 0;
  virtual HRESULT STDMETHODCALLTYPE AutoCorrect(LPCWSTR from, LPCWSTR to) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetOptionValue(LPCWSTR optionId, BYTE* val) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_OptionIds(IEnumString** val) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Id(LPWSTR* val) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LocalizedName(LPWSTR* val) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_SpellCheckerChanged(
      ISpellCheckerChangedEventHandler* handler, DWORD* eventCookie) = 0;
  // Takes the cookie that add_SpellCheckerChanged wrote through eventCookie, not the handler
  // pointer.
  virtual HRESULT STDMETHODCALLTYPE remove_SpellCheckerChanged(DWORD eventCookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetOptionDescription(LPCWSTR optionId,
                                                         IOptionDescription** val) = 0;
  virtual HRESULT STDMETHODCALLTYPE ComprehensiveCheck(LPCWSTR text,
                                                       IEnumSpellingError** val) = 0;

 protected:
  ~ISpellChecker() = default;
};

// Entry point of the family: the factory creates a checker for a language tag, the checker returns
// an error enumerator, and that yields the single errors.
struct ISpellCheckerFactory : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_SupportedLanguages(IEnumString** val) = 0;
  // The answer is in val, apart from the HRESULT: a call can succeed and still report FALSE, so
  // callers need to look at both.
  virtual HRESULT STDMETHODCALLTYPE IsSupported(LPCWSTR languageTag, BOOL* val) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateSpellChecker(LPCWSTR languageTag,
                                                       ISpellChecker** val) = 0;

 protected:
  ~ISpellCheckerFactory() = default;
};
