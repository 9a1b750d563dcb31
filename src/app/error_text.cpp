#include "app/error_text.h"

#include "base/error_codes.h"
#include "base/resource_manager.h"
#include "platform/last_error.h"

namespace veliro {
namespace {

constexpr int kUnknownErrorText = 175;

// Codes 101-198 are passed through from system calls; the user sees the system's own words.
constexpr bool IsSystemErrorCode(int code) noexcept { return code >= 101 && code <= 198; }

}  // namespace

int ErrorStringId(int code) noexcept {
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

std::string GetErrorText(int code) {
  std::string explanation;
  if (IsSystemErrorCode(code)) {
    explanation = host::ErrorMessageText(static_cast<DWORD>(code));
    if (explanation.empty()) explanation = "FormatMessage Native Error";
  } else {
    explanation = ResourceManager::Instance().LoadString(ErrorStringId(code));
  }
  return "(" + std::to_string(code) + ")\n" + explanation;
}

}  // namespace veliro
