// Stand-in for the Windows text conversions (systems other than Windows).
//
// With the Windows results: a length of -1 reads up to and including the terminating NUL, a
// capacity of 0 asks for the size needed, and a result that does not fit gives 0.
//
// - CP_UTF8 takes flags 0 only, which replace malformed input with U+FFFD, and neither a default
//   character nor the report of its use.
// - The 8-bit code pages of dictionaries convert over iconv, with the tables of the sets they
//   stand for: 28591 to 28599 (ISO 8859-1 to -9), 28603 (-13), 28605 (-15), 20866 (KOI8-R),
//   21866 (KOI8-U), 1251 and 874 (TIS-620). Toward UTF-16, flags 0 give U+FFFD for a byte that
//   the set leaves undefined and MB_ERR_INVALID_CHARS makes it fail the call. Toward the set, a
//   character it cannot hold becomes the default character ("?" unless one is given) and sets
//   the reported flag; there are no best-fit mappings, so flags 0 act as WC_NO_BEST_FIT_CHARS.
#pragma once

#include "platform/standin/types.h"

constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;

// TRUE for CP_UTF8 and for the 8-bit code pages above when iconv can open them.
BOOL IsValidCodePage(UINT codePage);

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength,
                        LPWSTR destination, int destinationCapacity);

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength,
                        LPSTR destination, int destinationCapacity, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar);
