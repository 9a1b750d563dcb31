/*
 * Decides whether a peer-to-peer client should run, and starts it. Prepare filters by game code
 * and the "/O" argument, then ConfigUrlFor picks a portal's configuration URL from the host.
 * FetchAndParse stores "P2PConfig.ini" and fills the member fields from its P2PClient section, and
 * Start launches the named program from those fields. Only FetchAndParse fills them, so Start
 * called before it finds m_bRun FALSE and returns TRUE without launching.
 */
#include "config/p2p_helper.h"

#include <utility>

#include "base/deployment.h"
#include "config/game_codes.h"
#include "base/launcher_folder.h"
#include "config/server_fetch.h"
#include "config/server_text_file.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/shell.h"

namespace veliro {
namespace {

constexpr std::size_t kValueCapacity = 260;
constexpr std::string_view kSection = "P2PClient";

// The host part of a URL: between "//" and the next "/", "?", "#" or ":" (userinfo dropped).
std::string_view UrlHost(std::string_view url) {
  const std::size_t scheme = url.find("//");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 2);
  rest = rest.substr(0, rest.find_first_of("/?#\\"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  return rest.substr(0, rest.find(':'));
}

}  // namespace

P2PEndpoints P2PEndpoints::BuiltIn() {
  const DeploymentData& data = BuiltInDeployment();
  return {data.p2pDomainMaker, data.p2pDomainPartner, data.p2pUrlMaker, data.p2pUrlPartner};
}

CP2PHelper::CP2PHelper(P2PEndpoints endpoints) : m_endpoints(std::move(endpoints)) {}

BOOL CP2PHelper::Prepare(std::string_view launchArgs, std::string_view gameCode,
                         std::string_view configUrl) {
  // Each case that wants no client returns TRUE, so only a failed fetch or start gives FALSE.
  if (!WantsP2PHelper(gameCode)) return TRUE;
  if (launchArgs.find("/O") == std::string_view::npos) return TRUE;
  const std::string url = ConfigUrlFor(configUrl);
  if (url.empty()) return TRUE;
  if (!FetchAndParse(url)) return FALSE;
  return Start();
}

std::string CP2PHelper::ConfigUrlFor(std::string_view configUrl) const {
  const std::string_view host = UrlHost(configUrl);
  const auto belongsTo = [&](const std::string& domain) {
    // A domain matches anywhere inside the host text. The maker portal wins when both match, and
    // an empty configured domain matches nothing.
    return !domain.empty() && host.find(domain) != std::string_view::npos;
  };
  if (belongsTo(m_endpoints.makerDomain)) return m_endpoints.makerConfigUrl;
  if (belongsTo(m_endpoints.partnerDomain)) return m_endpoints.partnerConfigUrl;
  return {};
}

BOOL CP2PHelper::FetchAndParse(std::string_view p2pConfigUrl) {
  if (p2pConfigUrl.empty()) return FALSE;
  const std::optional<std::string> body = FetchServerText(p2pConfigUrl);
  if (!body) return FALSE;
  const std::string iniPath = LauncherFilePath("P2PConfig.ini");
  if (!StoreServerTextFile(iniPath, *body)) return FALSE;

  // If the file is missing after a successful store, the fields keep their earlier values and TRUE
  // is still returned. Missing keys read as empty text, so the client runs only when Run is
  // exactly "1".
  if (host::PathExists(iniPath)) {
    const auto value = [&](std::string_view key) {
      return host::GetPrivateProfileString(kSection, key, "", kValueCapacity, iniPath);
    };
    m_bRun = value("Run") == "1" ? TRUE : FALSE;
    m_strFolder = host::JoinWindowsPath(LauncherFolder(), value("FolderName"));
    m_strFileName = value("FileName");
    // With ServiceURL=u, ServiceID=7 and View=1 this gives "SERVICEURL=u SERVICEID=7 VIEW=1", with
    // the values inserted unquoted.
    m_strParameters = "SERVICEURL=" + value("ServiceURL") + " SERVICEID=" + value("ServiceID") +
                      " VIEW=" + value("View");
    m_strFolderName = value("FolderName");
  }
  return TRUE;
}

BOOL CP2PHelper::Start() {
  if (!m_bRun) return TRUE;
  if (m_strFileName.empty()) return FALSE;
  // The server names a program to start: it must be a plain file in a folder below the
  // launcher's, never a path that climbs out of it or points elsewhere.
  if ((!m_strFolderName.empty() && !host::IsSafeRelativePath(m_strFolderName)) ||
      m_strFileName.find_first_of("\\/:") != std::string::npos || m_strFileName == "." ||
      m_strFileName == "..") {
    return FALSE;
  }
  host::ShellOpenRequest request;
  request.verb = "open";
  request.file = m_strFolder + "\\" + m_strFileName;
  request.parameters = m_strParameters;
  request.folder = m_strFolder;
  request.showCommand = host::SW_SHOW;
  host::Process process;
  return host::ShellOpen(request, &process);
}

}  // namespace veliro
