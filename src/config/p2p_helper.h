#pragma once
// The optional peer-to-peer download client: for launches from the known portals the launcher
// fetches the client's "P2PConfig.ini" and starts the client with its service parameters. Every
// failure is silent; the start-up goes on whatever happens here.

#include <string>
#include <string_view>

#include "platform/win_types.h"

namespace veliro {

// The two kinds of portal that hand out the client, and where each keeps its configuration.
struct P2PEndpoints {
  std::string makerDomain;
  std::string partnerDomain;
  std::string makerConfigUrl;
  std::string partnerConfigUrl;

  // The endpoints built into this launcher (its deployment data).
  static P2PEndpoints BuiltIn();
};

class CP2PHelper {
 public:
  explicit CP2PHelper(P2PEndpoints endpoints = P2PEndpoints::BuiltIn());

  // The start-up's call: decides from the command-line fields whether a client is wanted, then
  // fetches, parses and starts. TRUE when nothing was to be done or the client was started.
  BOOL Prepare(std::string_view launchArgs, std::string_view gameCode, std::string_view configUrl);

  // The configuration URL of the portal that `configUrl` belongs to; empty for any other host.
  std::string ConfigUrlFor(std::string_view configUrl) const;

  // Downloads "P2PConfig.ini" beside the launcher and reads it into the record.
  BOOL FetchAndParse(std::string_view p2pConfigUrl);
  // Starts the client when the configuration asks for it.
  BOOL Start();

  const std::string& Parameters() const noexcept { return m_strParameters; }
  const std::string& FileName() const noexcept { return m_strFileName; }
  const std::string& Folder() const noexcept { return m_strFolder; }
  BOOL RunFlag() const noexcept { return m_bRun; }

 private:
  P2PEndpoints m_endpoints;
  std::string m_strParameters;
  std::string m_strFileName;
  std::string m_strFolder;
  std::string m_strFolderName;   // as configured, relative to the launcher's folder
  BOOL m_bRun = FALSE;
};

}  // namespace veliro
