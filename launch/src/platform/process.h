// Process-wide facilities whose form differs between Windows and other systems.
#pragma once

namespace platform {

// Ends the process at once with the given status. Exit handlers and static destructors do not
// run: a host that is inside module registration cannot survive them (Node aborts when its
// add-on loader's lock is torn down under it). Output already written by JavaScript's console
// has gone to the system by then.
[[noreturn]] void ExitImmediately(int status);

// Sets an environment variable of the process; results are not reported.
void SetEnvironmentValue(const char* name, const char* value);

// Removes an environment variable from the process (it is not left set to an empty value).
void RemoveEnvironmentValue(const char* name);

}  // namespace platform
