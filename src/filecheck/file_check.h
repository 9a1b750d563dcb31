#pragma once
// The job that verifies the installed client against the server's check list and replaces every
// file that differs. It marks itself in "VAVezedudoStatus.ini" while it runs, so that a check that
// did not finish runs again at the next start.

#include <cstdint>
#include <string>

#include "base/progress_sink.h"
#include "base/transfer_options.h"
#include "base/worker_imp.h"
#include "patch/patch_list.h"

namespace veliro {

struct FileCheckSettings {
  std::string installFolder;
  std::string installUrl;       // the value of the InstallUrl macro
  std::string checkListUrl;
  std::string downloadFolder;   // where the list is fetched to
  std::string gameCode;
};

class CFileCheck final : public CWorkerImp {
 public:
  // `handler` (may be null) receives the progress; its kind becomes the file-check kind.
  CFileCheck(FileCheckSettings settings, ProgressSink* handler, TransferOptions transfer = {});

  // TRUE when the check ran to its end; FALSE when it stopped early (error or stop request).
  BOOL Action() override;
  void ActionError(int nCode) override;

  int ErrorCode() const noexcept { return m_nError; }

 private:
  // Fetches the list into the download folder; false with m_nError set when it did not arrive.
  bool DownloadCheckList();
  // The list's commands that have work, run in order. False when one failed or a stop came.
  bool ReplaceFiles(CPatchList& list);
  BOOL FailWith(int code, std::string_view file = {});

  FileCheckSettings m_settings;
  ProgressSink* m_pCallBack;
  TransferOptions m_transfer;
  bool m_bSunKeldar;
  std::string m_strListPath;
  std::string m_strCurrentTarget;
  std::uint64_t m_nBytesDone = 0;
  std::uint64_t m_nBytesToFetch = 0;
  int m_nError = 0;
};

}  // namespace veliro
