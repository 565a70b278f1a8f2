#pragma once

#include <napi.h>

#include "platform/win32.h"

// Sets openAs and openProperties on the exports object.
void RegisterShellFunctions(Napi::Env env, Napi::Object exports);

// openAs(path): the shell's Open With dialog for the file; answers undefined.
void OpenAs(const Napi::CallbackInfo& info);

// openProperties(path): the file's Properties sheet; answers undefined.
void OpenProperties(const Napi::CallbackInfo& info);

// The shell calls, for a NUL-terminated UTF-16 path. Their results are not used.
void ShowOpenWithDialog(const platform::WideChar* path);
void ShowFileProperties(const platform::WideChar* path);
