// Stand-in for the Windows shell's Open With dialog and Properties sheet (systems other than
// Windows). Nothing opens. When the environment variable LAUNCH_SHELL_RECORD names a file, each
// request is appended to it as one JSON line, so that tests see what the shell would have got.
#pragma once

#include "platform/standin/types.h"

using OPEN_AS_INFO_FLAGS = int;
constexpr OPEN_AS_INFO_FLAGS OAIF_ALLOW_REGISTRATION = 0x1;
constexpr OPEN_AS_INFO_FLAGS OAIF_REGISTER_EXT = 0x2;
constexpr OPEN_AS_INFO_FLAGS OAIF_EXEC = 0x4;
constexpr OPEN_AS_INFO_FLAGS OAIF_FORCE_REGISTRATION = 0x8;
constexpr OPEN_AS_INFO_FLAGS OAIF_HIDE_REGISTRATION = 0x20;
constexpr OPEN_AS_INFO_FLAGS OAIF_URL_PROTOCOL = 0x40;
constexpr OPEN_AS_INFO_FLAGS OAIF_FILE_IS_URI = 0x80;

struct OPENASINFO {
  LPCWSTR pcszFile;
  LPCWSTR pcszClass;
  OPEN_AS_INFO_FLAGS oaifInFlags;
};

constexpr DWORD SHOP_PRINTERNAME = 0x1;
constexpr DWORD SHOP_FILEPATH = 0x2;
constexpr DWORD SHOP_VOLUMEGUID = 0x4;

HRESULT SHOpenWithDialog(HWND owner, const OPENASINFO* info);

BOOL SHObjectProperties(HWND owner, DWORD objectType, PCWSTR objectName, PCWSTR propertyPage);
