/*
 * Sets environment variables and records each one's earlier value, or its absence, in call order;
 * the destructor replays those records to restore the environment.
 */
#include "support/scoped_environment.h"

#include <cstdlib>

namespace veliro::test {

namespace {

void Apply(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace

ScopedEnvironment& ScopedEnvironment::Set(const std::string& name,
                                          const std::optional<std::string>& value) {
  // Read before Apply, so the record holds the value from before this call.
  const char* old = std::getenv(name.c_str());
  saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
  Apply(name, value);
  return *this;
}

ScopedEnvironment::~ScopedEnvironment() {
  // Newest first, so a variable set twice ends with its original value.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Apply(it->first, it->second);
}

}  // namespace veliro::test
