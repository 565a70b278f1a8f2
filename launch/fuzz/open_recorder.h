// Records the path of every file this process opens while recording is on. The recorder
// replaces the C library's open and fopen families in the executable that links it, so calls
// from the C++ runtime and from the Hunspell library are seen as well as our own.
#pragma once

#include <string>
#include <vector>

namespace fuzz {

void StartRecordingOpens();
// Stops recording and gives the paths opened since the start, in order (failed opens too).
std::vector<std::string> StopRecordingOpens();

}  // namespace fuzz
