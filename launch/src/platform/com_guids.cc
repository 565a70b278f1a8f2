// Windows: the spell-checking service's class and interface identifiers, which no import library
// of the SDK carries, defined once here. The common headers come first, so that only the ones of
// <spellcheck.h> are defined in this file. Elsewhere the stand-in defines them in its header.
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <ole2.h>
#include <oaidl.h>
#include <ocidl.h>
#include <initguid.h>
#include <spellcheck.h>
#endif
