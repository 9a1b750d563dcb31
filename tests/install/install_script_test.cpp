// The install program's script records: what is kept, what is skipped, and scripts whose records
// would reach past their resource.

#include <gtest/gtest.h>

#include "install/install_script.h"
#include "tools/install_script_builder.h"

namespace veliro {
namespace {

// When declared is given, it replaces the length the builder would write for the text. This lets a
// test make a five-byte record claim -1 or 1,000 bytes.
tools::InstallScriptRecord Record(std::int32_t id, std::string text, std::optional<std::int32_t> declared = {}) {
  tools::InstallScriptRecord record;
  record.id = id;
  record.text = std::move(text);
  record.declaredLength = declared;
  return record;
}

// Ids 300 to 316 fill the named values, and 450 and 499 become commands in record order. Ids 500
// and 12 fill nothing.
TEST(InstallScriptTest, RecordsFillTheValuesAndTheCommandsInOrder) {
  const auto script = InstallScript::Parse(tools::BuildInstallScript({
      Record(300, "1.0"), Record(313, "bin\\game.exe"), Record(314, "C:\\u"), Record(315, "un.exe"),
      Record(316, "FIRST"), Record(316, "VELIRO"),   // a later record replaces an earlier one
      Record(400, ""),                               // empty: no command
      Record(450, "mkdir %InstallPath%\\a"), Record(499, "del x"), Record(500, "ignored"), Record(12, "ignored"),
  }));
  ASSERT_TRUE(script);
  EXPECT_EQ(script->version, "1.0");
  EXPECT_EQ(script->executeName, "bin\\game.exe");
  EXPECT_EQ(script->uninstallerPath, "C:\\u");
  EXPECT_EQ(script->uninstallerName, "un.exe");
  EXPECT_EQ(script->packageListName, "VELIRO");
  EXPECT_EQ(script->commands, (std::vector<std::string>{"mkdir %InstallPath%\\a", "del x"}));
}

TEST(InstallScriptTest, DamagedScriptsAreRefusedWithoutReadingPastTheResource) {
  // A resource too short for the header still parses, while the three damaged ones below are
  // refused.
  EXPECT_TRUE(InstallScript::Parse(std::string(100, '\0')).has_value());   // shorter than the header
  EXPECT_TRUE(InstallScript::Parse(tools::BuildInstallScript({}))->commands.empty());
  const std::string negative = tools::BuildInstallScript({Record(450, "run x", -1)});
  const std::string pastTheEnd = tools::BuildInstallScript({Record(450, "run x", 1000)});
  std::string cutHeader = tools::BuildInstallScript({Record(450, "run x")});
  // The resource is cut six bytes past the script header, inside its only record.
  cutHeader.resize(kInstallScriptHeaderBytes + 6);
  // A negative length, a length past the end and a record cut short are each refused outright.
  for (const std::string& resource : {negative, pastTheEnd, cutHeader}) EXPECT_FALSE(InstallScript::Parse(resource));
}

}  // namespace
}  // namespace veliro
