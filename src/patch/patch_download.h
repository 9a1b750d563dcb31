#pragma once
// The job that patches an installed client: it fetches the patch list, reads it into commands and
// runs every command that still has work, reporting each file and byte through its progress sink
// and the first failure as an error code. For the add-on game codes it works through the add-on
// module's store.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/progress_sink.h"
#include "base/transfer_options.h"
#include "base/worker_imp.h"
#include "patch/patch_list.h"

namespace veliro {

struct PatchJobSettings {
  std::string installFolder;
  std::string patchBaseUrl;     // the value of the InstallUrl macro
  std::string patchListUrl;
  std::string downloadFolder;   // where the list is fetched to
  std::string gameCode;
  bool serverType = false;      // chooses the add-on module
};

class CPatchDownload final : public CWorkerImp {
 public:
  // `handler` (may be null) receives the progress; its kind becomes the patch kind.
  CPatchDownload(PatchJobSettings settings, ProgressSink* handler, TransferOptions transfer = {});

  // 1 when the job ran to its end (also when the list could not be read: nothing is patched),
  // 0 when it failed or was asked to stop.
  BOOL Action() override;
  void ActionError(int nCode) override;

  // Fetches the patch list into the download folder; on failure the list error code says why.
  BOOL PatchListDownload(std::string_view url);
  // Empties a folder (read-only and system entries included) and gives it the normal attribute.
  static BOOL DeleteFolderRecursive(std::string_view folder);

  int ListErrorCode() const noexcept { return m_nListError; }
  const std::string& LocalListPath() const noexcept { return m_strListPath; }

 private:
  BOOL Run();
  bool PrepareAddOn();
  BOOL RunCommands(CPatchList& list, const std::string& decodedPath);
  void ReleaseAddOn();
  // Ends the job with `code`: the handler's report and the window's result message.
  BOOL Fail(int code, std::string_view fileText = {});
  // The end of a job that was asked to stop: no report, the window is closing.
  BOOL Stopped();

  PatchJobSettings m_settings;
  ProgressSink* m_pCallBack;
  TransferOptions m_transfer;
  bool m_bAddOn;
  std::string m_strListPath;
  std::string m_strCurrentPath;
  int m_nListError = 200;
  std::uint64_t m_nListTotal = 0;
  std::uint64_t m_nBytesDone = 0;
};

}  // namespace veliro
