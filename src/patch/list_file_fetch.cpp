#include "patch/list_file_fetch.h"

#include <array>
#include <optional>

#include "base/log.h"
#include "net/http_session.h"
#include "patch/system_folder_macros.h"
#include "patch/un_gz.h"
#include "platform/files.h"
#include "platform/last_error.h"

namespace veliro {
namespace {

constexpr std::size_t kBlockSize = 8192;
constexpr int kOpenTimeoutLogged = 1000;
constexpr std::string_view kAgent = "Game Launcher";

int LastError() { return static_cast<int>(host::GetLastError()); }

bool OpenWithReconnections(net::HttpSession& session, std::string_view url, const ListFetchRules& rules) {
  if (session.OpenUrl(url)) return true;
  for (int attempt = 0; attempt < rules.reconnections && !session.StopRequested(); ++attempt) {
    WRITE_LOG(rules.logTag, "ReConnection(iCount : %d, GetLastError : %d)", attempt, LastError());
    if (session.Reopen() && session.OpenUrl(url)) return true;
  }
  return false;
}

// Appends the body to `file` until `length` bytes arrived or the transfer ends; the count written.
std::uint64_t CopyBody(net::HttpSession& session, host::File& file, std::uint64_t length,
                       const ListFetchRules& rules) {
  std::array<char, kBlockSize> block{};
  std::uint64_t received = 0;
  int emptyReads = 0;
  while (received < length && !session.StopRequested()) {
    std::size_t read = 0;
    if (!session.Read(block.data(), block.size(), read)) {
      WRITE_LOG(rules.logTag, "InternetReadFile is Error (%d)", LastError());
      break;
    }
    if (read == 0) {
      if (received == 0 && ++emptyReads <= rules.emptyReadsBeforeData) continue;
      WRITE_LOG(rules.logTag, "InternetReadFile is GetBytes(0)");
      break;
    }
    if (!file.Write(block.data(), read)) {
      WRITE_LOG(rules.logTag, "WriteFile Error(%d).", LastError());
      break;
    }
    received += read;
  }
  return received;
}

}  // namespace

std::string ListFileName(std::string_view url) {
  const auto slash = url.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string_view::npos ||
      name.find(':') != std::string_view::npos) {
    return {};
  }
  return std::string(name);
}

std::string DecodedListPath(std::string_view listPath) {
  const auto dot = listPath.find_last_of('.');
  const auto slash = listPath.find_last_of('\\');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return std::string(listPath) + ".txt";
  }
  return std::string(listPath.substr(0, dot));
}

std::string DecodeFetchedList(const std::string& fetchedPath, const std::stop_token& stop) {
  const std::string decodedPath = DecodedListPath(fetchedPath);
  UnGz(fetchedPath, decodedPath, stop);
  host::DeleteFile(fetchedPath);
  return decodedPath;
}

MacroTable ListMacros(std::string_view installFolder, std::string_view installUrl) {
  MacroTable macros;
  macros.Add("InstallPath", installFolder);
  macros.Add("InstallUrl", installUrl);
  AddSystemFolderMacros(macros);
  return macros;
}

ListFetchResult FetchListFile(std::string_view url, std::string_view localPath,
                              const ListFetchRules& rules, const TransferOptions& options) {
  ListFetchResult result;
  const std::unique_ptr<net::HttpSession> session = net::HttpSession::Open(kAgent, options);
  if (!session) {
    result.outcome = ListFetchOutcome::NoSession;
    return result;
  }
  WRITE_LOG(rules.logTag, "InternetOpenUrl(timeout : %d)", kOpenTimeoutLogged);
  if (!OpenWithReconnections(*session, url, rules)) {
    result.outcome = ListFetchOutcome::NotOpened;
    return result;
  }
  WRITE_LOG(rules.logTag, "HttpQueryInfo : HTTP_QUERY_STATUS_CODE");
  const std::optional<long> status = session->StatusCode();
  if (!status) {
    result.outcome = ListFetchOutcome::StatusQueryFailed;
    return result;
  }
  result.status = *status;
  if (*status != 200) {
    result.outcome = ListFetchOutcome::BadStatus;
    return result;
  }
  const std::optional<std::string> lengthText = session->HeaderValue("Content-Length");
  WRITE_LOG(rules.logTag, "HTTP_QUERY_CONTENT_LENGTH : %s", lengthText ? lengthText->c_str() : "");
  result.length = lengthText ? net::ParseContentLength(*lengthText).value_or(0) : 0;
  if (result.length == 0) {
    result.outcome = ListFetchOutcome::EmptyLength;
    return result;
  }

  host::DeleteFile(localPath);
  std::optional<host::File> file = host::File::Open(localPath, host::File::Mode::CreateAlways);
  if (!file) {
    result.outcome = ListFetchOutcome::FileNotOpened;
    return result;
  }
  result.received = CopyBody(*session, *file, result.length, rules);
  result.outcome = result.received == result.length ? ListFetchOutcome::Complete
                                                    : ListFetchOutcome::Incomplete;
  return result;
}

}  // namespace veliro
