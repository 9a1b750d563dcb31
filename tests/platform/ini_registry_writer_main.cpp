// Writes numbered values one after another and prints each number once its write has completed,
// so that a test knows exactly which writes a kill may not lose.
//
//   ini_registry_writer ini <ini file (Windows path)> <section> <key prefix> <count>
//   ini_registry_writer reg <HKCU subkey> <value prefix> <count>
//
// Values are "<prefix><n>" = ValueText(n); the tests check them with the same text.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ini.h"
#include "platform/last_error.h"
#include "platform/registry.h"
#include "ini_registry_writer_text.h"

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "ini_registry_writer: %s failed with %u\n", what,
               static_cast<unsigned>(host::GetLastError()));
  return 1;
}

void Report(long n) {
  std::printf("%ld\n", n);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "ini" && argc == 6) {
    const long count = std::atol(argv[5]);
    for (long n = 0; n < count; ++n) {
      const std::string key = argv[4] + std::to_string(n);
      if (!host::WritePrivateProfileString(argv[3], key, veliro::test::ValueText(n), argv[2])) {
        return Fail("WritePrivateProfileString");
      }
      Report(n);
    }
    return 0;
  }
  if (mode == "reg" && argc == 5) {
    host::RegistryKey key;
    if (host::RegistryKey::Create(host::RegistryRoot::CurrentUser, argv[2], key) != 0) {
      return Fail("RegistryKey::Create");
    }
    const long count = std::atol(argv[4]);
    for (long n = 0; n < count; ++n) {
      const auto value = host::RegistryValue::String(veliro::test::ValueText(n));
      if (key.SetValue(argv[3] + std::to_string(n), value) != 0) return Fail("SetValue");
      Report(n);
    }
    return 0;
  }
  std::fprintf(stderr, "usage: ini_registry_writer ini|reg ...\n");
  return 2;
}
