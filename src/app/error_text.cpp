#include "app/error_text.h"

#include "base/resource_manager.h"
#include "platform/last_error.h"

namespace veliro {
namespace {

constexpr int kUnknownErrorText = 175;

// Codes 101-198 are passed through from system calls; the user sees the system's own words.
constexpr bool IsSystemErrorCode(int code) noexcept { return code >= 101 && code <= 198; }

}  // namespace

int ErrorStringId(int code) noexcept {
  if (code >= 301 && code <= 307) return 177 + (code - 301);
  if (code >= 400 && code <= 414) return 184 + (code - 400);
  if (code >= 500 && code <= 503) return 199 + (code - 500);
  if (code >= 600 && code <= 611) return 203 + (code - 600);
  if (code == 612) return 229;
  if (code >= 700 && code <= 702) return 215 + (code - 700);
  if (code >= 801 && code <= 804) return 218 + (code - 801);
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
