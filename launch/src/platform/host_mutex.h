// The host's libuv mutex. The host executable exports the four functions; the module does not
// link libuv.
#pragma once

#ifdef _WIN32
#include "platform/win32.h"

// libuv's mutex on Windows is a critical section.
typedef CRITICAL_SECTION uv_mutex_t;

extern "C" {
int uv_mutex_init(uv_mutex_t* handle);
void uv_mutex_lock(uv_mutex_t* handle);
void uv_mutex_unlock(uv_mutex_t* handle);
void uv_mutex_destroy(uv_mutex_t* handle);
}
#else
#include <uv.h>
#endif
