#pragma once
// The launcher configuration the tests serve: page and patch root on the test server, the client's
// registry key "SOFTWARE\Zantor\Veliro" and the configured install folder C:\Zantor\Veliro.

#include <string>
#include <string_view>

#include "support/http_fault_server.h"

namespace veliro::test {

inline std::string LauncherConfigIni(const HttpFaultServer& server, std::string_view gameCode,
                                     bool withUiUrl) {
  std::string ini;
  if (withUiUrl) ini += "[BaseUI]\r\nUI_URL=" + server.Url("/launcher/v2/main/index.html") + "\r\n";
  ini += "[Registry]\r\nRootCategory=0\r\nRegistryPath=Zantor\\Veliro\r\n"
         "RegistryInstallPath=InstallPath\r\nRegistryExecutePath=Execute\r\n"
         "RegistryGameCode=" + std::string(gameCode) + "\r\n"
         "[Install]\r\nInstallPath=C:\\Zantor\\Veliro\r\n"
         "[Patch]\r\nPatchDataRootURL=" + server.Url("/patch") + "\r\n"
         "[ETC]\r\nGameName=Veliro\r\n"
         // An older launcher than any build: the self-update check of "401107" lets the start go on.
         "[Launcher]\r\nVersion=0.0.0.1\r\nUpdateUrl=" + server.Url("/update/") + "\r\n";
  return ini;
}

// Scripts the configuration and the extra file the QEL game codes fetch with it.
inline void ServeLauncherConfig(HttpFaultServer& server, std::string_view gameCode,
                                bool withUiUrl = true) {
  server.Script("/config.ini", ScriptedReply::Ok(LauncherConfigIni(server, gameCode, withUiUrl)));
  server.Script("/patch/launcherdata.xml", ScriptedReply::Ok("<launcher/>"));
}

}  // namespace veliro::test
