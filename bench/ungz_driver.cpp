// The patch job's gzip decode on its own, for the benchmark.
//
//   ungz_driver <file.gz> <output>     (host paths)
//
// UnGz deletes its input once decoded, so it is given a second name (a hard link) of the input,
// which keeps the original for the next round at no cost.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "patch/un_gz.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ungz_driver <file.gz> <output>\n");
    return 2;
  }
  const std::string link = std::string(argv[2]) + ".input.gz";
  ::unlink(link.c_str());
  if (::link(argv[1], link.c_str()) != 0) {
    std::perror("ungz_driver: link");
    return 1;
  }
  const bool decoded = veliro::UnGz(host::ToWindowsPath(link), host::ToWindowsPath(argv[2]));
  ::unlink(link.c_str());
  return decoded ? 0 : 1;
}
