// Windows only. The module imports Node-API and the libuv mutex functions from "node.exe" by
// delayed loading; this hook answers that name with the executable that hosts the module, so the
// module binds to the Node-API of any host, whatever its file name.
#include <windows.h>

#include <delayimp.h>

namespace {

FARPROC WINAPI DelayLoadNotify(unsigned notification, PDelayLoadInfo info) {
  if (notification == dliNotePreLoadLibrary && info != nullptr && info->szDll != nullptr &&
      lstrcmpiA(info->szDll, "node.exe") == 0) {
    return reinterpret_cast<FARPROC>(GetModuleHandleA(nullptr));
  }
  return nullptr;  // the default loading applies
}

}  // namespace

// The helper's hook variable, declared extern "C" by delayimp.h (const in some SDKs and not in
// others: take the declaration's type). This definition keeps the declaration's linkage.
decltype(__pfnDliNotifyHook2) __pfnDliNotifyHook2 = DelayLoadNotify;
