/*
 * Wraps the C runtime's exit and environment calls; _WIN32 picks between two versions of the
 * environment functions at compile time.
 */
#include "platform/process.h"

#ifdef _WIN32
#include <stdlib.h>

#include <string>
#else
#include <stdlib.h>
#include <unistd.h>
#endif

namespace platform {

void ExitImmediately(int status) {
  _exit(status);
}

#ifdef _WIN32

void SetEnvironmentValue(const char* name, const char* value) {
  _putenv_s(name, value);
}

void RemoveEnvironmentValue(const char* name) {
  // "NAME=" with nothing after the sign removes the variable.
  const std::string assignment = std::string(name) + "=";
  _putenv(assignment.c_str());
}

#else

void SetEnvironmentValue(const char* name, const char* value) {
  // The 1 makes setenv replace a value already present, as _putenv_s does.
  setenv(name, value, 1);
}

void RemoveEnvironmentValue(const char* name) {
  unsetenv(name);
}

#endif

}  // namespace platform
