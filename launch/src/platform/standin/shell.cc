#include "platform/standin/shell.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void AppendUnits(std::string& line, PCWSTR text) {
  if (text == nullptr) {
    line += "null";
    return;
  }
  line += '[';
  for (PCWSTR p = text; *p != 0; ++p) {
    if (p != text) line += ',';
    line += std::to_string(static_cast<unsigned>(*p));
  }
  line += ']';
}

// Appends one request to the file named by LAUNCH_SHELL_RECORD, if set. Paths are given as
// arrays of UTF-16 code units up to the terminating NUL.
void Record(const std::string& line) {
  const char* file = std::getenv("LAUNCH_SHELL_RECORD");
  if (file == nullptr || *file == '\0') return;
  if (std::FILE* out = std::fopen(file, "a")) {
    std::fputs(line.c_str(), out);
    std::fputc('\n', out);
    std::fclose(out);
  }
}

}  // namespace

HRESULT SHOpenWithDialog(HWND owner, const OPENASINFO* info) {
  if (info == nullptr) return E_INVALIDARG;
  std::string line = "{\"call\":\"SHOpenWithDialog\",\"owner\":";
  line += owner == nullptr ? "null" : "\"set\"";
  line += ",\"file\":";
  AppendUnits(line, info->pcszFile);
  line += ",\"class\":";
  AppendUnits(line, info->pcszClass);
  line += ",\"flags\":" + std::to_string(info->oaifInFlags) + "}";
  Record(line);
  return E_NOTIMPL;  // no shell here: nothing opens
}

BOOL SHObjectProperties(HWND owner, DWORD objectType, PCWSTR objectName, PCWSTR propertyPage) {
  std::string line = "{\"call\":\"SHObjectProperties\",\"owner\":";
  line += owner == nullptr ? "null" : "\"set\"";
  line += ",\"type\":" + std::to_string(objectType) + ",\"name\":";
  AppendUnits(line, objectName);
  line += ",\"page\":";
  AppendUnits(line, propertyPage);
  line += "}";
  Record(line);
  return FALSE;  // no shell here: nothing opens
}
