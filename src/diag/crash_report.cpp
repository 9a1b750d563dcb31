#include "diag/crash_report.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/launcher_folder.h"
#include "diag/crash_signal_handler.h"
#include "diag/crash_upload_values.h"
#include "diag/ftp_client.h"
#include "archive/zip_writer.h"
#include "platform/files.h"
#include "platform/paths.h"

extern char** environ;

namespace veliro {
namespace {

// The upload parameters travel to the fresh process in its environment, which only the same
// user can read, rather than on its command line, which everyone can.
constexpr const char* kServerVariable = "VELIRO_CRASH_FTP_SERVER";
constexpr const char* kPortVariable = "VELIRO_CRASH_FTP_PORT";
constexpr const char* kUserVariable = "VELIRO_CRASH_FTP_USER";
constexpr const char* kPasswordVariable = "VELIRO_CRASH_FTP_PASSWORD";

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::vector<std::string> ReportEnvironment(const CrashReportSettings& settings) {
  std::vector<std::string> environment;
  for (char** variable = environ; variable && *variable; ++variable) {
    if (std::string_view(*variable).rfind("VELIRO_CRASH_FTP_", 0) != 0) environment.emplace_back(*variable);
  }
  environment.push_back(std::string(kServerVariable) + "=" + settings.ftpServer);
  environment.push_back(std::string(kPortVariable) + "=" + std::to_string(settings.ftpPort));
  environment.push_back(std::string(kUserVariable) + "=" + settings.ftpUser);
  environment.push_back(std::string(kPasswordVariable) + "=" + settings.ftpPassword);
  return environment;
}

std::string HostPathOf(std::string_view windowsPath) {
  const auto host = host::ToHostPath(windowsPath);
  return host ? host->string() : std::string();
}

// Packs the log copy and the dump, uploads the archive and deletes every file of the report.
void SendReport(const std::filesystem::path& base, const std::filesystem::path& log) {
  const std::string stem = base.filename().string();
  const std::string dump = host::ToWindowsPath(base.string() + ".dmp");
  const std::string logCopy = host::ToWindowsPath(base.string() + ".log");
  const std::string archive = host::ToWindowsPath(base.string() + ".gz");
  // A copy of an earlier report of the same second is not overwritten.
  host::CopyFile(host::ToWindowsPath(log), logCopy, true);
  try {
    CZipWriter writer;
    if (writer.Create(archive)) {
      // Names are the paths below the folder, as "/<file name>"; a missing file is left out.
      for (const auto& [path, extension] : {std::pair{logCopy, ".log"}, std::pair{dump, ".dmp"}}) {
        if (host::PathExists(path)) writer.AddFile(path, "/" + stem + extension);
      }
      if (writer.Finish()) {
        CFtpClient client;
        const auto port = static_cast<std::uint32_t>(std::strtoul(Variable(kPortVariable).c_str(), nullptr, 10));
        client.Connect(Variable(kServerVariable), Variable(kUserVariable), Variable(kPasswordVariable), port);
        client.Upload(archive, "/" + stem + ".gz", true);
      }
    }
  } catch (...) {
    // Diagnostics never report their own failures; the files go all the same.
  }
  for (const std::string& file : {archive, dump, logCopy}) host::DeleteFile(file);
}

}  // namespace

std::string CrashTimeStamp(const std::tm& local) {
  char text[32];
  std::snprintf(text, sizeof text, "%d%02d%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

CrashReportSettings LauncherCrashReportSettings(std::string_view logFileName) {
  CrashReportSettings settings;
  settings.folder = LauncherFolder();
  settings.logPath = LauncherFilePath(logFileName);
  settings.ftpServer = deployment::kCrashFtpServer;
  settings.ftpPort = deployment::kCrashFtpPort;
  settings.ftpUser = deployment::kCrashFtpUser;
  settings.ftpPassword = deployment::kCrashFtpPassword;
  return settings;
}

void InstallCrashHandler(const CrashReportSettings& settings) {
  CrashHandlerPlan plan;
  plan.folder = HostPathOf(settings.folder);
  while (plan.folder.size() > 1 && plan.folder.back() == '/') plan.folder.pop_back();
  std::error_code error;
  plan.program = std::filesystem::read_symlink("/proc/self/exe", error).string();
  plan.logPath = HostPathOf(settings.logPath);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  plan.utcOffsetSeconds = local.tm_gmtoff;
  plan.environment = ReportEnvironment(settings);
  InstallCrashSignalHandlers(std::move(plan));
}

void PrepareCrashReportForThisThread() { PrepareCrashStackForThisThread(); }

std::optional<int> RunCrashReportIfAsked(int argc, char** argv) {
  if (argc < 2 || argv[1] != kCrashReportOption) return std::nullopt;
  if (argc < 4) return 2;
  SendReport(argv[2], argv[3]);
  return 0;
}

}  // namespace veliro
