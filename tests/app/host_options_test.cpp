#include "app/host_options.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace veliro {
namespace {

TEST(HostOptions, OnlyOptionsBeforeALoneDashDashAreTheHosts) {
  ::unsetenv("VELIRO_HEADLESS");
  ::unsetenv("VELIRO_ANSWERS");
  const HostCommandLine parsed = ParseHostCommandLine(
      {"--headless", "--answers=close,confirm", "--install-dir=D:\\Games", "--press=install",
       "--launch-params=a, 1, u", "--", "--headless", "veliro-sea://x?y"});
  EXPECT_TRUE(parsed.options.headless);
  EXPECT_EQ(parsed.options.answers, (std::vector<std::string>{"close", "confirm"}));
  EXPECT_EQ(parsed.options.installDir, "D:\\Games");
  EXPECT_EQ(parsed.options.presses, std::vector<std::string>{"install"});
  EXPECT_EQ(parsed.options.launchParams, "a, 1, u");
  EXPECT_EQ(parsed.launcherArguments, (std::vector<std::string>{"--headless", "veliro-sea://x?y"}));
  EXPECT_EQ(LauncherArgumentPart(parsed.launcherArguments), "--headless veliro-sea://x?y");
}

TEST(HostOptions, WithoutDashDashEverythingIsTheLaunchers) {
  ::setenv("VELIRO_HEADLESS", "1", 1);
  const HostCommandLine parsed = ParseHostCommandLine({"--headless=no", "POD"});
  ::unsetenv("VELIRO_HEADLESS");
  EXPECT_TRUE(parsed.options.headless);   // from the environment
  EXPECT_EQ(parsed.launcherArguments, (std::vector<std::string>{"--headless=no", "POD"}));
}

TEST(HostOptions, APortalsOwnDashDashKeepsEveryArgumentForTheLauncher) {
  ::unsetenv("VELIRO_HEADLESS");
  const HostCommandLine parsed = ParseHostCommandLine({"--headless", "veliro-sea://x", "--", "y"});
  EXPECT_FALSE(parsed.options.headless);
  EXPECT_EQ(parsed.launcherArguments,
            (std::vector<std::string>{"--headless", "veliro-sea://x", "--", "y"}));
}

}  // namespace
}  // namespace veliro
