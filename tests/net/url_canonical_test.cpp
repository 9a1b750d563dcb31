// URLs from the launcher's data made fit to send.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "net/url_canonical.h"

namespace veliro::net {
namespace {

struct UrlCase {
  const char* input;
  std::optional<std::string> canonical;
};

TEST(CanonicalizeUrlTest, Table) {
  const UrlCase cases[] = {
      {"http://h/patch/list.txt", "http://h/patch/list.txt"},
      {"https://127.0.0.1:8443/a/b?x=1&y=2", "https://127.0.0.1:8443/a/b?x=1&y=2"},
      // Paths built with the launcher's path formats.
      {"http://h/patch/bin\\client.cfg", "http://h/patch/bin/client.cfg"},
      {"http://h/data\\launcherdata.xml", "http://h/data/launcherdata.xml"},
      {"http://h\\launcherdata.xml", "http://h/launcherdata.xml"},
      // Unsafe characters, and escapes that are already there.
      {"http://h/Game Data/a b.pak", "http://h/Game%20Data/a%20b.pak"},
      {"http://h/a%20b.pak", "http://h/a%20b.pak"},
      {"http://h/100%.txt", "http://h/100%25.txt"},
      {"http://h/%zz", "http://h/%25zz"},
      {"http://h/%4", "http://h/%254"},
      {"http://h/caf\xC3\xA9.txt", "http://h/caf%C3%A9.txt"},
      {"http://h/<a>\"{|}^`", "http://h/%3Ca%3E%22%7B%7C%7D%5E%60"},
      {"http://h/a\tb\x7F", "http://h/a%09b%7F"},
      // The query keeps its "?" and "=", but a backslash there is data, not a separator.
      {"http://h/a b?name=x y&p=c:\\d", "http://h/a%20b?name=x%20y&p=c:%5Cd"},
      {"  http://h/a.txt \r\n", "http://h/a.txt"},
      {"http://h/a.txt#part", "http://h/a.txt"},
      {"http://h", "http://h"},
      // Not URLs at all.
      {"", std::nullopt},
      {"patch/list.txt", std::nullopt},
      {"http://", std::nullopt},
      {"://h/a", std::nullopt},
      {"http:// h/a", std::nullopt},
      {"ht tp://h/a", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CanonicalizeUrl(c.input), c.canonical) << c.input;
}

}  // namespace
}  // namespace veliro::net
