#pragma once
// Deployment data built into the launcher (see cmake/deployment.cmake).

#include <string>

namespace veliro {

struct DeploymentData {
  std::string launchToken;       // first field of the launch parameters
  std::string gameCode;          // second field
  std::string configUrl;         // third field
  std::string portalUrlKoru;     // opened when a publisher-channel launcher starts without marker
  std::string portalUrlLinePod;  // ... and a partner-channel launcher
  std::string p2pDomainMaker;    // configuration hosts for which the P2P helper runs
  std::string p2pDomainPartner;
  std::string p2pUrlMaker;       // the P2P client configuration of each domain kind
  std::string p2pUrlPartner;
};

const DeploymentData& BuiltInDeployment();

// The program's product version, shown in the main window.
const char* ProductVersion() noexcept;

// "%s, %s, %s" with the token, the game code and the configuration URL.
std::string BuiltInLaunchParameters();

}  // namespace veliro
