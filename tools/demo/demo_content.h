#pragma once
// The content server of the demo: everything a launcher needs to install, patch and start a small
// client, written as a folder tree that any static web server serves as it is.

#include <filesystem>
#include <string>

namespace veliro::tools {

struct DemoContentOptions {
  std::filesystem::path output;      // the served root, created when missing
  std::string baseUrl;               // how the launcher reaches that root, without a trailing "/"
  std::filesystem::path gameProgram; // the demo game, packed as the client's program
};

// The game code of the demo: a package-route client without the patch add-on and without the
// launcher's self-update, which asks the server state before the game starts.
inline constexpr const char* kDemoGameCode = "201103";
// The client's program, relative to the install folder, as the registry's "Execute" names it.
inline constexpr const char* kDemoGameProgram = "bin\\VeliroDemo";
// The login arguments the portal would pass, as the game receives them after the start.
inline constexpr const char* kDemoLaunchArguments = "/i:\"demo-player\" /r:1234567 /O";

// The launch parameters that point a launcher at the content ("<arguments>, <code>, <URL>").
std::string DemoLaunchParameters(const std::string& baseUrl);

// Writes the whole tree; false with a reason in `error` when a file cannot be written.
bool WriteDemoContent(const DemoContentOptions& options, std::string& error);

}  // namespace veliro::tools
