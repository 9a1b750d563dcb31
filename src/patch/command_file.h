#pragma once
// "file" lines of the patch and check lists: a client file whose size and time the list knows.
// Its Execute only re-times a file whose content is right; "gz" (CCommandGZFile) fetches content.

#include <cstdint>
#include <string>

#include "base/job_context.h"
#include "patch/patch_command.h"
#include "patch/system_time.h"

namespace veliro {

// How a file command compares the file with the list. The time mode is one of the first three,
// the size mode one of the last three.
enum CompareMode : int {
  CMP_NT = 0,    // no time compare
  CMP_TNE = 1,   // update when the times differ
  CMP_TG = 2,    // update when the list time is later
  CMP_NS = 3,    // no size compare
  CMP_SNE = 4,   // update when the sizes differ
  CMP_SG = 5,    // update when the list size is greater
};

// Compares a list time with a file time field by field (year ... minute, then second) and gives
// <0 when the list is earlier, 0 when they are the same, >0 when the list is later. A file second
// one above the list second still counts as the same: the file systems the lists were made on
// round times up to even seconds. Minutes decide before seconds, so 12:00:59 and 12:01:00 differ.
int CompareListTime(const SYSTEMTIME& listTime, const SYSTEMTIME& fileTime) noexcept;

struct FileCommandPaths {
  std::string temporaryPath;   // "%InstallPath%\Patch\<path>", expanded
  std::string targetPath;      // "%InstallPath%\<path>", expanded
  std::string url;             // "%InstallUrl%/<path>", expanded
};

class CCommandFile : public CPatchCommand {
 public:
  CCommandFile(FileCommandPaths paths, const SYSTEMTIME& listTime, std::uint64_t fileSize,
               CompareMode timeMode, CompareMode sizeMode);

  int GetType() const override { return CMD_FILE; }
  // Re-times the existing target to the list time (creating its folder first). Always 1: a missing
  // target is left missing, and the patch job's second NeedUpdate reports it.
  int Execute(const JobContext& context) override;
  int GetPath(std::string& path) const override;
  std::uint64_t GetTotalSize() const override { return m_ullFileSize; }
  std::uint64_t GetFileSize() const override { return m_ullFileSize; }
  // 1 when the target is missing (or unknown to the add-on), else by the compare modes.
  int NeedUpdate() override;
  int IsEnabled() const override { return m_nEnabled; }
  void SetEnabled(int enabled) override { m_nEnabled = enabled; }
  virtual void GetTime(SYSTEMTIME& time) const { time = m_stTime; }

  const std::string& TemporaryPath() const noexcept { return m_strTempPath; }
  const std::string& TargetPath() const noexcept { return m_strTargetPath; }
  const std::string& Url() const noexcept { return m_strUrl; }
  CompareMode TimeCompareMode() const noexcept { return m_eTimeCompare; }
  CompareMode SizeCompareMode() const noexcept { return m_eSizeCompare; }

 protected:
  // Gives `path` the list time as its creation, last-access and last-write time.
  bool ApplyListTime(const std::string& path) const;

  std::string m_strTempPath;
  std::string m_strTargetPath;
  std::string m_strUrl;
  SYSTEMTIME m_stTime;
  std::uint64_t m_ullFileSize;
  int m_nEnabled = 1;
  CompareMode m_eTimeCompare;
  CompareMode m_eSizeCompare;
};

}  // namespace veliro
