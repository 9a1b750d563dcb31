/*
 * Tests how launcher error codes map to message-table string ids and how GetErrorText formats a
 * code as "(code)", a line break and the text. Expected builds that string from the built-in
 * table. SetUp releases any language module so that the built-in texts are the ones compared.
 */
#include "app/error_text.h"

#include <gtest/gtest.h>

#include "base/message_table.h"
#include "base/resource_manager.h"
#include "platform/last_error.h"

namespace veliro {
namespace {

std::string Expected(int code, int stringId) {
  return "(" + std::to_string(code) + ")\n" + std::string(*BuiltInMessageText(stringId));
}

class ErrorTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ResourceManager::Instance().ReleaseLanguageModule(); }
};

TEST_F(ErrorTextTest, LauncherCodesUseTheirMessages) {
  // Codes outside every listed block, 0 included, fall back to 175. 612 has its own id apart from
  // the 600 block, which ends at 611.
  const std::pair<int, int> cases[] = {
      {301, 177}, {302, 178}, {303, 179}, {304, 180}, {305, 181}, {306, 182}, {307, 183},
      {400, 184}, {407, 191}, {414, 198}, {500, 199}, {503, 202}, {600, 203}, {605, 208},
      {611, 214}, {612, 229}, {700, 215}, {701, 216}, {702, 217}, {800, 175}, {801, 218},
      {804, 221}, {805, 175}, {999, 175}, {0, 175}, {308, 175}, {415, 175}, {613, 175},
  };
  for (const auto& [code, stringId] : cases) {
    EXPECT_EQ(ErrorStringId(code), stringId) << code;
    EXPECT_EQ(GetErrorText(code), Expected(code, stringId)) << code;
  }
}

// Each block maps linearly with no gaps, for example 400 to 184 up through 414 to 198.
TEST_F(ErrorTextTest, EveryCodeOfTheRangesHasItsOwnNumber) {
  for (int code = 400; code <= 414; ++code) EXPECT_EQ(ErrorStringId(code), 184 + code - 400);
  for (int code = 500; code <= 503; ++code) EXPECT_EQ(ErrorStringId(code), 199 + code - 500);
  for (int code = 600; code <= 611; ++code) EXPECT_EQ(ErrorStringId(code), 203 + code - 600);
}

// Some low codes are taken as system errors and get the platform's text: 112 and 101 do, so their
// text differs from the 175 fallback.
TEST_F(ErrorTextTest, SystemCodesShowTheSystemText) {
  EXPECT_EQ(GetErrorText(112), "(112)\n" + host::ErrorMessageText(112));
  EXPECT_NE(GetErrorText(112), Expected(112, 175));
  EXPECT_EQ(GetErrorText(101), "(101)\n" + host::ErrorMessageText(101));
  // 199 lies outside the system range and is a launcher code without a text.
  EXPECT_EQ(GetErrorText(199), Expected(199, 175));
}

}  // namespace
}  // namespace veliro
