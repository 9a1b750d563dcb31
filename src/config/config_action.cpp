#include "config/config_action.h"

#include <exception>
#include <optional>
#include <string>

#include "base/log.h"
#include "base/message_box.h"
#include "config/game_codes.h"
#include "config/hub_launcher_database.h"
#include "base/launcher_folder.h"
#include "config/server_fetch.h"
#include "config/server_text_file.h"
#include "base/ui_language.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace veliro {
namespace {

constexpr const char* kRunTag = "CConfigAction::Run";
constexpr const char* kIniTag = "CConfigAction::CheckINIFile";

// The configuration is fetched up to three times in a row before the action gives up.
constexpr int kConfigFetchAttempts = 3;
// An exception's text is logged up to this many characters.
constexpr std::size_t kExceptionTextCapacity = 1024;

// The value that a client adopted from the other launcher gets as its version.
constexpr DWORD kAdoptedClientVersion = 5000001;

std::string IniText(std::string_view section, std::string_view key, std::size_t capacity,
                    std::string_view iniPath) {
  return host::GetPrivateProfileString(section, key, "", capacity, iniPath);
}

void LogException(const char* tag, int line, const char* what) {
  const std::string text(host::FitToBuffer(what, kExceptionTextCapacity + 1));
  WriteLog(ProcessLog(), tag, line, "Exception Error : %s", text.c_str());
}

}  // namespace

BOOL CConfigAction::Run(LAUNCHER_CONFIG* pConfig) {
  WRITE_LOG(kRunTag, "CConfigAction::Run Function is Start.");
  SetError(0);
  try {
    if (pConfig->szConfigURL.empty()) {
      SetError(ERROR_CONFIG_NO_URL);
      return FALSE;
    }

    std::optional<std::string> body;
    for (int attempt = 0; attempt < kConfigFetchAttempts && !body; ++attempt) {
      body = FetchServerText(pConfig->szConfigURL);
    }
    if (!body) {
      WRITE_LOG(kRunTag, "CConfigAction::Run Function HttpConnection Error.");
      SetError(ERROR_CONFIG_FETCH);
      return FALSE;
    }

    const std::string iniPath = LauncherFilePath(CONFIG_INI_NAME);
    if (!StoreServerTextFile(iniPath, *body)) {
      WRITE_LOG(kRunTag, "CConfigAction::Run Function file open Error.");
      return FALSE;
    }

    CheckINIFile(iniPath, pConfig);
    if (pConfig->szUIURL.empty()) {
      SetError(ERROR_CONFIG_NO_UI_URL);
      return FALSE;
    }

    if (IsQelGameCode(pConfig->szGameCode) && !LoadQEL_XMLFile(pConfig)) {
      WRITE_LOG(kRunTag, "CConfigAction::Run Function LoadQEL_XMLFile Error.");
      return FALSE;
    }
    if (IsSunKeldarGameCode(pConfig->szGameCode)) {
      WRITE_LOG(kRunTag, "CConfigAction::Run Function SunKeldar Action.");
      // The extra file's outcome does not decide the configuration.
      if (pConfig->szDownloadURL.str().find(".ini") != std::string::npos) LoadDVerFile(pConfig);
    }
  } catch (const std::exception& error) {
    LogException(kRunTag, __LINE__, error.what());
    SetError(ERROR_CONFIG_UNEXPECTED);
    return FALSE;
  }

  WRITE_LOG(kRunTag, "CConfigAction::Run Function is End.");
  return TRUE;
}

BOOL CConfigAction::CheckINIFile(std::string_view iniPath, LAUNCHER_CONFIG* pConfig) {
  try {
    // The language suffix belongs to a configured page only: appended to an empty UI_URL it would
    // make a missing page look configured.
    pConfig->szUIURL = IniText("BaseUI", "UI_URL", CONFIG_FIELD_CAPACITY, iniPath);
    if (!pConfig->szUIURL.empty()) {
      pConfig->szUIURL.Append(UiUrlLanguageSuffix(UserDefaultUiPrimaryLanguage()));
    }

    pConfig->nRootCategory =
        static_cast<LONG>(host::GetPrivateProfileInt("Registry", "RootCategory", 0, iniPath));
    pConfig->szRegistryPath = IniText("Registry", "RegistryPath", CONFIG_FIELD_CAPACITY, iniPath);
    pConfig->szRegistryInstallPath =
        IniText("Registry", "RegistryInstallPath", CONFIG_FIELD_CAPACITY, iniPath);
    pConfig->szRegistryExecutePath =
        IniText("Registry", "RegistryExecutePath", CONFIG_FIELD_CAPACITY, iniPath);
    pConfig->szGameCode = IniText("Registry", "RegistryGameCode", CONFIG_FIELD_CAPACITY, iniPath);
    pConfig->szDownloadPath = IniText("Download", "DownloadPath", CONFIG_FIELD_CAPACITY, iniPath);
    pConfig->szDownloadURL = IniText("Download", "DownloadURL", CONFIG_FIELD_CAPACITY, iniPath);

    DiscoverInstallPath(iniPath, pConfig);

    pConfig->szPatchDataRootURL =
        IniText("Patch", "PatchDataRootURL", CONFIG_FIELD_CAPACITY, iniPath);
    pConfig->szPatchInfo = IniText("Patch", "PatchInfo", CONFIG_FIELD_CAPACITY, iniPath);
    pConfig->szFavorite = IniText("ETC", "Favorite", CONFIG_SHORT_FIELD_CAPACITY, iniPath);
    pConfig->szGameName = IniText("ETC", "GameName", CONFIG_SHORT_FIELD_CAPACITY, iniPath);
    pConfig->bServerType =
        IniText("ETC", "ServerType", CONFIG_SHORT_FIELD_CAPACITY, iniPath) == "TRUE" ? TRUE : FALSE;
  } catch (const std::exception& error) {
    LogException(kIniTag, __LINE__, error.what());
    return FALSE;
  }
  WRITE_LOG(kIniTag, "end.");
  return TRUE;
}

void CConfigAction::DiscoverInstallPath(std::string_view iniPath, LAUNCHER_CONFIG* pConfig) {
  const auto useConfiguredPath = [&] {
    pConfig->szInstallPath = IniText("Install", "InstallPath", CONFIG_FIELD_CAPACITY, iniPath);
  };

  // Without a registry path there is no key of the publisher to test or to fill.
  if (pConfig->szRegistryPath.empty()) {
    useConfiguredPath();
    return;
  }
  const std::string keyName = "SOFTWARE\\" + pConfig->szRegistryPath.str();
  const std::string databasePath = HubLauncherDatabasePath();
  host::RegistryKey probe;
  const bool keyExists = host::RegistryKey::Open(host::RegistryRoot::LocalMachine, keyName,
                                                 probe) == host::ERROR_SUCCESS;
  if (keyExists || !host::PathExists(databasePath) || host::IsDirectory(databasePath)) {
    useConfiguredPath();
    return;
  }

  const std::optional<std::string> adopted = ReadHubLauncherInstallPath(databasePath);
  if (!adopted) return;   // unreadable: no install folder at all, not the configured one
  // A folder that does not fit the field is refused rather than cut: a cut path names another
  // folder, and it would be written to the registry below.
  if (adopted->empty() || host::Utf16Length(*adopted) >= CONFIG_FIELD_CAPACITY) {
    useConfiguredPath();
    return;
  }

  pConfig->szInstallPath = host::Utf16ToUtf8Lossy(host::Utf8ToUtf16Lossy(*adopted));
  // The values make the client known to the install checks, which read this key.
  host::RegistryKey key;
  if (host::RegistryKey::Create(host::RegistryRoot::LocalMachine, keyName, key) !=
      host::ERROR_SUCCESS) {
    return;
  }
  const std::string& installPath = pConfig->szInstallPath.str();
  key.SetValue("Execute", host::RegistryValue::String(installPath + "\\bin32\\launcher.exe"));
  key.SetValue("InstallPath", host::RegistryValue::String(installPath));
  key.SetValue("Version", host::RegistryValue::Dword(kAdoptedClientVersion));
}

BOOL CConfigAction::LoadQEL_XMLFile(LAUNCHER_CONFIG* pConfig) {
  SetError(0);
  const std::optional<std::string> body =
      FetchServerText(pConfig->szPatchDataRootURL.str() + "\\launcherdata.xml");
  if (!body) {
    SetError(ERROR_CONFIG_FLAVOUR_FETCH);
    return FALSE;
  }
  if (!StoreServerTextFile(LauncherFilePath("launcherdata.xml"), *body)) {
    ShowMessageBox(MSGBOX_INFORMATION, "error", "file open is error(2)");
    return FALSE;
  }
  return TRUE;
}

BOOL CConfigAction::LoadDVerFile(LAUNCHER_CONFIG* pConfig) {
  SetError(0);
  const std::string url = pConfig->szPatchDataRootURL.str() + "\\DVer.ini";
  const std::string localPath = LauncherFilePath("DVer.ini");
  if (host::PathExists(localPath)) host::DeleteFile(localPath);
  if (!FetchFirstBlockToFile(url, localPath)) {
    SetError(ERROR_CONFIG_FLAVOUR_FETCH);
    return FALSE;
  }
  return TRUE;
}

}  // namespace veliro
