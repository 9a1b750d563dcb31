#pragma once
// Sets environment variables for the life of the object and puts the previous values back, so a
// test can point the host layer at its own folders and programs.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veliro::test {

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment();

  // Sets `name` to `value`; nullopt removes it.
  ScopedEnvironment& Set(const std::string& name, const std::optional<std::string>& value);

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace veliro::test
