#pragma once
// tinyproxy on a free port of 127.0.0.1, in the foreground, with a configuration made for the
// test: a real forwarding proxy that marks what it forwards with a Via header.

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "support/temp_folder.h"

namespace veliro::test {

class TinyproxyServer {
 public:
  static constexpr const char* kProgram = "/usr/bin/tinyproxy";
  static bool Available();

  // Throws std::runtime_error when the proxy does not start.
  TinyproxyServer();
  TinyproxyServer(const TinyproxyServer&) = delete;
  TinyproxyServer& operator=(const TinyproxyServer&) = delete;
  ~TinyproxyServer();

  // "http://127.0.0.1:<port>", as the proxy variables name it.
  std::string Url() const;

 private:
  bool TryStart(std::uint16_t port);

  TempFolder work_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace veliro::test
