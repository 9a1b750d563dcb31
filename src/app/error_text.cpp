/*
 * Maps error codes to message numbers and message texts. GetErrorText puts the code in front of
 * either the system's message or a localized resource string, and FailureReport strips that prefix
 * again and lays out the explanation as indented console lines.
 */
#include "app/error_text.h"

#include <algorithm>
#include <string_view>

#include "base/error_codes.h"
#include "base/replace_all.h"
#include "base/resource_manager.h"
#include "platform/last_error.h"
#include "platform/text.h"

namespace veliro {
namespace {

// Message number for every code outside the ranges below.
constexpr int kUnknownErrorText = 175;

// Codes 101-198 are passed through from system calls; the user sees the system's own words.
constexpr bool IsSystemErrorCode(int code) noexcept { return code >= 101 && code <= 198; }

}  // namespace

int ErrorStringId(int code) noexcept {
  // Each range maps in order, with the first code of a range giving its first message, so
  // ERROR_CALLBACK_CREATE + 2 gives 179.
  if (code >= ERROR_CALLBACK_CREATE && code <= ERROR_PACKAGE_LIST_FETCH) return 177 + (code - ERROR_CALLBACK_CREATE);
  if (code >= ERROR_SIZE_NO_SESSION && code <= ERROR_RANGE_BODY) return 184 + (code - ERROR_SIZE_NO_SESSION);
  if (code >= ERROR_INSTALL_UNKNOWN && code <= ERROR_INSTALL_PROGRAM) return 199 + (code - ERROR_INSTALL_UNKNOWN);
  if (code >= ERROR_INSTALL_PATH && code <= ERROR_CLIENT_RUNNING) return 203 + (code - ERROR_INSTALL_PATH);
  if (code == ERROR_PATCH_FAILED) return 229;
  if (code >= ERROR_GAME_RUN && code <= ERROR_NO_EXECUTE_PATH) return 215 + (code - ERROR_GAME_RUN);
  if (code >= ERROR_CHECK_LIST_NOT_OPENED && code <= ERROR_CHECK_LIST_STATUS_QUERY) {
    return 218 + (code - ERROR_CHECK_LIST_NOT_OPENED);
  }
  return kUnknownErrorText;
}

std::string FailureReport(int code) {
  // Code 0 has no text of its own, so no lookup happens.
  if (code == 0) return "The launcher stopped before the game started.";
  std::string text = GetErrorText(code);
  // Without a newline, find gives npos and npos + 1 wraps to 0, so the whole text is kept.
  text = text.substr(text.find('\n') + 1);  // past the "(code)" line the box shows
  ReplaceAll(text, "|^", "\n");
  std::string report = "The launcher stopped with error " + std::to_string(code) + ":";
  std::size_t start = 0;
  // The <= lets the last piece through: "a\nb" gives "a" and "b", then start 4 ends the loop.
  // Blank and all-whitespace lines are dropped.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = host::TrimWhitespace(std::string_view(text).substr(start, end - start));
    if (!line.empty()) report += "\n  " + std::string(line);
    start = end + 1;
  }
  return report;
}

std::string GetErrorText(int code) {
  std::string explanation;
  if (IsSystemErrorCode(code)) {
    explanation = host::ErrorMessageText(static_cast<DWORD>(code));
    // Keeps the box from showing an empty explanation for a system code.
    if (explanation.empty()) explanation = "FormatMessage Native Error";
  } else {
    explanation = ResourceManager::Instance().LoadString(ErrorStringId(code));
  }
  return "(" + std::to_string(code) + ")\n" + explanation;
}

}  // namespace veliro
