#pragma once
// How a job on the worker thread reports to the window: the job's progress sink, whose notices the
// action manager's notifications turn into synchronous window messages.

#include <memory>
#include <string>
#include <string_view>

#include "base/progress_sink.h"

namespace veliro {

class CActionManager;
class CallBackHandler;

// The error record the window receives with WM_REPORT_ERROR.
struct ERROR_RECORD {
  int nCode = 0;
  std::string strFile;   // shown after the message when not empty
};

using StatusNotification = void (*)(CActionManager* pOwner, CallBackHandler* pHandler);
using ErrorNotification = void (*)(CActionManager* pOwner, ERROR_RECORD* pRecord);

class CallBackHandler final : public ProgressSink {
 public:
  CallBackHandler(CActionManager* pOwner, StatusNotification pfnStatus, ErrorNotification pfnError);

  // Calls the status notification with the owner and this handler; set stage and counters first.
  void Notify() override;
  // Stores the code (and the file text) in the error record and calls the error notification.
  // Nothing happens without an error notification. A report without a file clears the file text
  // of an earlier one, so an old name is never shown with a new error.
  void ReportError(int nCode, std::string_view file) override;
  using ProgressSink::ReportError;

  CActionManager* Owner() const noexcept { return m_pOwner; }
  const ERROR_RECORD* ErrorRecord() const noexcept { return m_pErrorRecord.get(); }

 private:
  CActionManager* m_pOwner;
  StatusNotification m_pfnStatus;
  ErrorNotification m_pfnError;
  std::unique_ptr<ERROR_RECORD> m_pErrorRecord;
};

}  // namespace veliro
