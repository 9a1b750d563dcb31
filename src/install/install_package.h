#pragma once
// The package install job: reads the install program's script, unpacks the packages (or the
// install program itself, when it is the only archive) into the install folder, runs the
// script's install commands and removes the downloaded files. It never runs the install program.

#include <cstdint>
#include <string>
#include <vector>

#include "base/job_context.h"
#include "base/progress_sink.h"
#include "install/install_download.h"

namespace veliro {

class InstallPackageJob {
 public:
  // `extraCommands` are install commands that run before the script's own.
  InstallPackageJob(ProgressSink& progress, std::vector<std::string> extraCommands, bool fullData)
      : m_progress(progress), m_extraCommands(std::move(extraCommands)), m_bFullData(fullData) {}

  void SetInstallFolder(std::string folder) { m_strInstallPath = std::move(folder); }
  void SetInstallProgram(std::string path) { m_strSetupPath = std::move(path); }
  const std::string& InstallProgram() const noexcept { return m_strSetupPath; }

  JobOutcome Run(const JobContext& context);

 private:
  // Unpacks every entry of one archive into the install folder. False when stopped.
  bool ExtractArchive(const std::string& archivePath, bool multiFile, const JobContext& context);
  void DeleteDownloadedFiles() const;
  static BOOL OnExtractProgress(DWORD totalBytes, DWORD writtenBytes, void* self);

  ProgressSink& m_progress;
  std::vector<std::string> m_extraCommands;
  bool m_bFullData;
  bool m_bMultiFile = false;
  std::string m_strInstallPath;
  std::string m_strSetupPath;
  std::string m_strCurrentFile;
  std::vector<std::string> m_filesToRemove;
};

}  // namespace veliro
