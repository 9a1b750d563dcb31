#pragma once
// The actions the action manager runs synchronously on the window thread. Each action class has
// one process-wide instance, made on first use by its accessor; the manager only points at the
// current one and deletes them all when it goes away.

#include <memory>
#include <string>

#include "config/launcher_config.h"
#include "platform/win_types.h"

namespace veliro {

class CBaseAction {
 public:
  CBaseAction() = default;
  CBaseAction(const CBaseAction&) = delete;
  CBaseAction& operator=(const CBaseAction&) = delete;
  virtual ~CBaseAction() = default;

  // TRUE when the action did its work; after FALSE, GetError() says why (0: nothing to show).
  virtual BOOL Run(LAUNCHER_CONFIG* pConfig) = 0;
  // Lets the user choose the install folder; only the setting action does something here.
  virtual int ChooseFolder(std::string* pFolder);
  virtual void SetError(int nError);
  virtual int GetError() const;

 private:
  int m_nError = 0;
};

// The accessor pattern of every action class: `CConfigAction::GetInstance()`.
template <class Action>
class CSingleAction : public CBaseAction {
 public:
  static Action* GetInstance() {
    auto& instance = Slot();
    if (!instance) instance.reset(new Action);
    return instance.get();
  }
  static void DeleteInstance() { Slot().reset(); }

 private:
  static std::unique_ptr<Action>& Slot() {
    static std::unique_ptr<Action> instance;
    return instance;
  }
};

}  // namespace veliro
