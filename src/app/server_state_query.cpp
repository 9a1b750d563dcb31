#include "app/server_state_query.h"

#include <algorithm>

#include "base/log.h"
#include "net/http_session.h"
#include "platform/last_error.h"

namespace veliro {
namespace {

constexpr const char* kTag = "CActionManager::OnButtonClick";
constexpr std::size_t kAnswerLimit = 260;
constexpr std::string_view kAgent = "Zantor Game Launcher";

}  // namespace

std::optional<std::string> FetchServerState(std::string_view url, const TransferOptions& options) {
  std::unique_ptr<net::HttpSession> session = net::HttpSession::Open(kAgent, SmallTextOptions(options));
  if (!session) return std::nullopt;
  WRITE_LOG(kTag, "OpenURL");
  if (!session->OpenUrl(url)) return std::nullopt;

  WRITE_LOG(kTag, "QueryInfoStatusCode");
  const std::optional<long> status = session->StatusCode();
  WRITE_LOG(kTag, "QueryInfoStatusCode(%d)", static_cast<int>(status.value_or(0)));
  if (status != 200) return std::nullopt;

  const std::optional<std::string> lengthText = session->HeaderValue("Content-Length");
  const std::optional<std::uint64_t> length =
      lengthText ? net::ParseContentLength(*lengthText) : std::nullopt;
  if (!length || *length == 0) {
    WRITE_LOG(kTag, "dwFileSize Error(%d)",
             static_cast<int>(host::GetLastError()));
    return std::nullopt;
  }

  std::string answer(kAnswerLimit, '\0');
  std::size_t received = 0;
  while (received < kAnswerLimit) {
    std::size_t bytesRead = 0;
    if (!session->Read(answer.data() + received, kAnswerLimit - received, bytesRead)) {
      // A cut answer would be read as other verdicts than the server gave ("pa" is not "pass");
      // like an unreachable server, it gives none.
      WRITE_LOG(kTag, "InternetReadFile Error(%d)", static_cast<int>(host::GetLastError()));
      return std::nullopt;
    }
    if (bytesRead == 0) break;
    received += bytesRead;
  }
  answer.resize(received);
  // The answer is text; a zero byte ends it as it ends a C string.
  answer.resize(std::min(answer.size(), answer.find('\0')));
  WRITE_LOG_TEXT(kTag, "strParsing : " + answer);
  return answer;
}

}  // namespace veliro
