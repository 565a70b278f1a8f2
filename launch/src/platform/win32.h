// The Windows interfaces the module is written against.
//
// On Windows these are the SDK's own headers. Elsewhere they are small stand-ins of ours with the
// same names, shapes and results, so that the code above this layer builds and runs unchanged.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <spellcheck.h>
#include <string>
#else
#include "platform/standin/types.h"
#include "platform/standin/text.h"
#include "platform/standin/string_type.h"
#include "platform/standin/shell.h"
#include "platform/standin/com.h"
#include "platform/standin/spellcheck.h"
#endif

namespace platform {

// One UTF-16 code unit as the Windows interfaces take it, and the string of such units.
using WideChar = WCHAR;
using WideString = std::basic_string<WideChar>;

}  // namespace platform
