// Process-wide facilities whose form differs between Windows and other systems.
#pragma once

namespace platform {

// Ends the process at once with the given status. Exit handlers and static destructors do not
// run: a host that is inside module registration cannot survive them (Node aborts when its
// add-on loader's lock is torn down under it). Output already written by JavaScript's console
// has gone to the system by then.
[[noreturn]] void ExitImmediately(int status);

}  // namespace platform
