#pragma once
// The value that the writer program writes as its n-th value, shared with the tests that check it.

#include <string>

namespace veliro::test {

// Long enough that a store with many of them takes more than one write call to save.
inline std::string ValueText(long n) {
  return "value " + std::to_string(n) + " " + std::string(64, static_cast<char>('a' + n % 26));
}

}  // namespace veliro::test
