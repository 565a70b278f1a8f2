// libuv's four mutex functions for the Windows unit-test program. In the module the host
// executable provides them; these behave as libuv's do on Windows, over the same type (a
// critical section).
#include "platform/host_mutex.h"

extern "C" {

int uv_mutex_init(uv_mutex_t* handle) {
  InitializeCriticalSection(handle);
  return 0;
}

void uv_mutex_lock(uv_mutex_t* handle) { EnterCriticalSection(handle); }

void uv_mutex_unlock(uv_mutex_t* handle) { LeaveCriticalSection(handle); }

void uv_mutex_destroy(uv_mutex_t* handle) { DeleteCriticalSection(handle); }

}  // extern "C"
