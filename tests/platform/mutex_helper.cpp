// A second process for the named-mutex tests.
//   mutex_helper hold <name> <ready file>   creates the mutex, then the ready file, then sleeps
//                                            until it is killed
//   mutex_helper probe <name>                exits 0 when the mutex exists, 1 when it does not

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/named_mutex.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "hold") == 0) {
    const auto mutex = host::NamedMutex::Create(argv[2]);
    if (!mutex) return 2;
    std::FILE* ready = std::fopen(argv[3], "w");
    if (ready == nullptr) return 3;
    std::fclose(ready);
    while (true) pause();
  }
  if (argc == 3 && std::strcmp(argv[1], "probe") == 0) {
    return host::NamedMutex::OpenExisting(argv[2]) ? 0 : 1;
  }
  return 64;
}
