/*
 * Tests HeadlessFace, which prints message boxes and window state to a stream instead of showing
 * them. Each test writes into a tmpfile and reads it back with Printed, which flushes and rewinds
 * first so that buffered output is included.
 */
#include "app/headless_face.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace veliro {
namespace {

std::string Printed(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[512];
  while (std::size_t count = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, count);
  return text;
}

// Only question boxes use up the scripted answers, in order. Information boxes, and questions
// asked after the answers run out, are confirmed. A printed box splits its text at "|^" into lines
// and ends with the chosen button.
TEST(HeadlessFace, AnswersQuestionsAsToldAndConfirmsTheRest) {
  HostOptions options;
  options.answers = {"close", "confirm"};
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  HeadlessFace face(options, out);
  EXPECT_EQ(face.ShowMessageBox(MSGBOX_INFORMATION, "T", "x"), MSGBOX_RESULT_CONFIRM);   // no answer used
  EXPECT_EQ(face.ShowMessageBox(MSGBOX_QUESTION, "T", "q1"), MSGBOX_RESULT_CLOSE);
  EXPECT_EQ(face.ShowMessageBox(MSGBOX_QUESTION, "T", "q2"), MSGBOX_RESULT_CONFIRM);
  EXPECT_EQ(face.ShowMessageBox(MSGBOX_QUESTION, "T", "q3"), MSGBOX_RESULT_CONFIRM);   // none left
  face.ShowMessageBox(MSGBOX_INFORMATION, "잠깐!", "first|^second");
  const std::string text = Printed(out);
  EXPECT_NE(text.find("Message: 잠깐!\nfirst\nsecond\n-> Confirm\n"), std::string::npos) << text;
  EXPECT_NE(text.find("q1\n-> Close\n"), std::string::npos);
  std::fclose(out);
}

// Refresh prints a state line with the main caption, then a progress line joining the upper part,
// the lower part, the remaining time and the path. An unchanged Refresh prints nothing. One
// changed percent prints a new progress line but not the state line again.
TEST(HeadlessFace, PrintsStatesAndProgressAsPlainLinesOffATerminal) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  HeadlessFace face(HostOptions{}, out);
  DialogControls controls;
  controls.state = DLG_PATCH;
  controls.mainShown = true;
  controls.mainLook.caption = "Patching";
  controls.upper.shown = true;
  controls.upper.caption = "현재";
  controls.upper.percent = "40%";
  controls.lower.shown = true;
  controls.lower.caption = "전체";
  controls.lower.percent = "10%";
  controls.remainingShown = true;
  controls.remainingCaption = "남은시간 : ";
  controls.remainingTime = "00:01:00";
  controls.pathText = "data\\a.pak";
  face.Refresh(controls);
  face.Refresh(controls);   // nothing new: nothing printed
  controls.lower.percent = "11%";
  face.Refresh(controls);
  EXPECT_EQ(Printed(out),
            "State: DLG_PATCH [Patching]\n"
            "Progress: 현재 40%  전체 10%  남은시간 : 00:01:00  data\\a.pak\n"
            "Progress: 현재 40%  전체 11%  남은시간 : 00:01:00  data\\a.pak\n");
  std::fclose(out);
}

}  // namespace
}  // namespace veliro
