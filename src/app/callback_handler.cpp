/*
 * Forwards a job's progress and errors to the owner's notification functions; a function left null
 * turns its notice into a no-op.
 */
#include "app/callback_handler.h"


namespace veliro {

CallBackHandler::CallBackHandler(CActionManager* pOwner, StatusNotification pfnStatus,
                                 ErrorNotification pfnError)
    : m_pOwner(pOwner), m_pfnStatus(pfnStatus), m_pfnError(pfnError) {}

void CallBackHandler::Notify() {
  if (m_pfnStatus != nullptr) m_pfnStatus(m_pOwner, this);
}

void CallBackHandler::ReportError(int nCode, std::string_view file) {
  if (m_pfnError == nullptr) return;
  // The record is made on the first error and then reused, so every report passes the same record.
  if (!m_pErrorRecord) m_pErrorRecord = std::make_unique<ERROR_RECORD>();
  m_pErrorRecord->nCode = nCode;
  m_pErrorRecord->strFile.assign(file);
  m_pfnError(m_pOwner, m_pErrorRecord.get());
}

}  // namespace veliro
