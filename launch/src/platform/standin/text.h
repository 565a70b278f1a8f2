// Stand-in for the Windows text conversions (systems other than Windows).
//
// UTF-8 only, with the Windows results: flags 0 replace malformed input with U+FFFD, a length of
// -1 reads up to and including the terminating NUL, a capacity of 0 asks for the size needed, and
// a result that does not fit gives 0.
#pragma once

#include "platform/standin/types.h"

constexpr UINT CP_UTF8 = 65001;

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength,
                        LPWSTR destination, int destinationCapacity);

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength,
                        LPSTR destination, int destinationCapacity, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar);
