/*
 * Tests ParseHostCommandLine, which splits the arguments into host options and the launcher's own
 * arguments. Host options are read only before a lone "--". Without one, or when a word ahead of
 * it is no host option, every argument goes to the launcher. VELIRO_HEADLESS and VELIRO_RATE_LIMIT
 * also feed the options and persist in the process, so each test sets or unsets them first.
 */
#include "app/host_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace veliro {
namespace {

TEST(HostOptions, OnlyOptionsBeforeALoneDashDashAreTheHosts) {
  ::unsetenv("VELIRO_HEADLESS");
  ::unsetenv("VELIRO_ANSWERS");
  // --answers splits at commas, while --launch-params keeps its commas and blanks as given.
  const HostCommandLine parsed = ParseHostCommandLine(
      {"--headless", "--answers=close,confirm", "--install-dir=D:\\Games", "--press=install",
       "--launch-params=a, 1, u", "--", "--headless", "veliro-sea://x?y"});
  EXPECT_TRUE(parsed.options.headless);
  EXPECT_EQ(parsed.options.answers, (std::vector<std::string>{"close", "confirm"}));
  EXPECT_EQ(parsed.options.installDir, "D:\\Games");
  EXPECT_EQ(parsed.options.presses, std::vector<std::string>{"install"});
  EXPECT_EQ(parsed.options.launchParams, "a, 1, u");
  EXPECT_EQ(parsed.launcherArguments, (std::vector<std::string>{"--headless", "veliro-sea://x?y"}));
  // LauncherArgumentPart joins the launcher arguments with single blanks.
  EXPECT_EQ(LauncherArgumentPart(parsed.launcherArguments), "--headless veliro-sea://x?y");
}

TEST(HostOptions, WithoutDashDashEverythingIsTheLaunchers) {
  ::setenv("VELIRO_HEADLESS", "1", 1);
  // With no "--", "--headless=no" is the launcher's argument, so the environment's 1 decides
  // headless.
  const HostCommandLine parsed = ParseHostCommandLine({"--headless=no", "POD"});
  ::unsetenv("VELIRO_HEADLESS");
  EXPECT_TRUE(parsed.options.headless);   // from the environment
  EXPECT_EQ(parsed.launcherArguments, (std::vector<std::string>{"--headless=no", "POD"}));
}

TEST(HostOptions, APortalsOwnDashDashKeepsEveryArgumentForTheLauncher) {
  ::unsetenv("VELIRO_HEADLESS");
  // The portal address ahead of "--" is no host option, so all four arguments stay the launcher's
  // and headless stays off.
  const HostCommandLine parsed = ParseHostCommandLine({"--headless", "veliro-sea://x", "--", "y"});
  EXPECT_FALSE(parsed.options.headless);
  EXPECT_EQ(parsed.launcherArguments,
            (std::vector<std::string>{"--headless", "veliro-sea://x", "--", "y"}));
}

// The option beats the variable. A value that is not a non-negative count leaves the limit at 0
// and keeps its text in badRateLimit. A good option overrides a bad variable and leaves
// badRateLimit empty.
TEST(HostOptions, RateLimitFromOptionOrEnvironment) {
  struct Case {
    const char* name;
    const char* environment;  // VELIRO_RATE_LIMIT, null: unset
    std::vector<std::string> arguments;
    std::uint64_t limit;
    std::optional<std::string> bad;
  };
  const Case cases[] = {
      {"none", nullptr, {"POD"}, 0, std::nullopt},
      {"option", nullptr, {"--rate-limit=1048576", "--", "POD"}, 1048576, std::nullopt},
      {"variable", "2000000", {"POD"}, 2000000, std::nullopt},
      {"option wins", "2000000", {"--rate-limit=500", "--", "POD"}, 500, std::nullopt},
      {"not a count", nullptr, {"--rate-limit=1M", "--", "POD"}, 0, "1M"},
      {"negative variable", "-5", {"POD"}, 0, "-5"},
      {"good option mends a bad variable", "x", {"--rate-limit=7", "--", "POD"}, 7, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.environment) {
      ::setenv("VELIRO_RATE_LIMIT", c.environment, 1);
    } else {
      ::unsetenv("VELIRO_RATE_LIMIT");
    }
    const HostCommandLine parsed = ParseHostCommandLine(c.arguments);
    EXPECT_EQ(parsed.options.rateLimit, c.limit);
    EXPECT_EQ(parsed.options.badRateLimit, c.bad);
    // Every row leaves only "POD" for the launcher, so the rate-limit option is always taken by
    // the host.
    EXPECT_EQ(parsed.launcherArguments, std::vector<std::string>{"POD"});
  }
  ::unsetenv("VELIRO_RATE_LIMIT");
}

}  // namespace
}  // namespace veliro
