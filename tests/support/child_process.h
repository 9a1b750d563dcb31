#pragma once
// Helper programs of the tests (servers, crashing children): started with their output in a file,
// stopped politely and then by force.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace veliro::test {

// Starts a program (looked up on PATH) with no input and its output sent to `outputFile`; the
// process id, or -1.
pid_t SpawnWithOutput(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile);

// SIGTERM, up to five seconds for the child to end, then SIGKILL; reaps it and sets `pid` to -1.
void StopChild(pid_t& pid);

}  // namespace veliro::test
