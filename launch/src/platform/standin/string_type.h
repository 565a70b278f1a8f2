// Stand-in for the Windows character-type query (systems other than Windows).
//
// Only CT_CTYPE1 and the bits the module reads. The types come from the system's Unicode
// classification (the C.UTF-8 locale), one UTF-16 code unit at a time: surrogate code units and
// non-characters have no type.
#pragma once

#include <cstdint>

#include "platform/standin/types.h"

using WORD = std::uint16_t;
using LPWORD = WORD*;

constexpr DWORD CT_CTYPE1 = 0x0001;

constexpr WORD C1_UPPER = 0x0001;
constexpr WORD C1_LOWER = 0x0002;
constexpr WORD C1_SPACE = 0x0008;
constexpr WORD C1_PUNCT = 0x0010;
constexpr WORD C1_ALPHA = 0x0100;

// Writes one type word per code unit of source (count units, or up to and including the NUL
// for -1). FALSE for another info type, a null pointer or a count of 0 or below -1, and when the
// classification is not available.
BOOL GetStringTypeW(DWORD infoType, LPCWSTR source, int count, LPWORD types);
