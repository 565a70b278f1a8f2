#include "platform/process.h"

#ifdef _WIN32
#include <stdlib.h>
#else
#include <unistd.h>
#endif

namespace platform {

void ExitImmediately(int status) {
  _exit(status);
}

}  // namespace platform
