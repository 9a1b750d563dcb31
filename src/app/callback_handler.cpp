#include "app/callback_handler.h"


namespace veliro {

CallBackHandler::CallBackHandler(CActionManager* pOwner, StatusNotification pfnStatus,
                                 ErrorNotification pfnError)
    : m_pOwner(pOwner), m_pfnStatus(pfnStatus), m_pfnError(pfnError) {}

void CallBackHandler::Notify() {
  if (m_pfnStatus != nullptr) m_pfnStatus(m_pOwner, this);
}

void CallBackHandler::ReportError(int nCode) { ReportError(nCode, {}); }

void CallBackHandler::ReportError(int nCode, std::string_view file) {
  if (m_pfnError == nullptr) return;
  if (!m_pErrorRecord) m_pErrorRecord = std::make_unique<ERROR_RECORD>();
  m_pErrorRecord->nCode = nCode;
  m_pErrorRecord->strFile.assign(file);
  m_pfnError(m_pOwner, m_pErrorRecord.get());
}

int ProgressPercent(std::uint64_t done, std::uint64_t total) noexcept {
  if (total == 0) return 0;
  if (done > total) done = total;
  // done * 100 overflows 64 bits near the top of the range; 128 bits hold it exactly.
  __extension__ using Wide = unsigned __int128;
  return static_cast<int>(static_cast<Wide>(done) * 100 / total);
}

bool IsAllDone(const CallBackHandler& handler) noexcept {
  return handler.m_nTotal != 0 && handler.m_nDone >= handler.m_nTotal;
}

}  // namespace veliro
