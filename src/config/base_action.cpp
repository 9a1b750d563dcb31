/*
 * Base defaults: ChooseFolder does nothing and returns 0, and SetError stores the code that
 * GetError returns.
 */
#include "config/base_action.h"

namespace veliro {

int CBaseAction::ChooseFolder(std::string* /*pFolder*/) { return 0; }

void CBaseAction::SetError(int nError) { m_nError = nError; }

int CBaseAction::GetError() const { return m_nError; }

}  // namespace veliro
