// Conversions between the module's UTF-8 text and the UTF-16 text of Windows interfaces.
//
// Both convert the source up to its first NUL, replace malformed input with U+FFFD and give an
// empty result for an empty source or a failed conversion. They report no errors.
#pragma once

#include <string>

#include "platform/win32.h"

platform::WideString Utf8ToUtf16(const std::string& text);

std::string Utf16ToUtf8(const platform::WideString& text);
