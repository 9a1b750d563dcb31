/*
 * Gathers the built-in deployment constants into one DeploymentData, built on first use and kept
 * for the process, and joins its first three fields into a launch parameter string.
 */
#include "base/deployment.h"

#include "base/deployment_values.h"

namespace veliro {

const DeploymentData& BuiltInDeployment() {
  static const DeploymentData data{
      deployment::kLaunchToken,     deployment::kGameCode,        deployment::kConfigUrl,
      deployment::kPortalUrlKoru,   deployment::kPortalUrlLinePod, deployment::kP2PDomainMaker,
      deployment::kP2PDomainPartner, deployment::kP2PUrlMaker,     deployment::kP2PUrlPartner,
  };
  return data;
}

const char* ProductVersion() noexcept { return deployment::kProductVersion; }

std::string BuiltInLaunchParameters() {
  const DeploymentData& data = BuiltInDeployment();
  // The ", " separators give the two commas that ParseLaunchParameters expects.
  return data.launchToken + ", " + data.gameCode + ", " + data.configUrl;
}

}  // namespace veliro
