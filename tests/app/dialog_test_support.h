#pragma once
// A face and a message-box service that record what the main window does, for the window's and
// the action manager's tests.

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/dialog_face.h"
#include "app/launcher_dialog.h"
#include "base/message_box.h"
#include "support/recording_face.h"
#include "platform/headless_message_loop.h"

namespace veliro::test {

class RecordingFace final : public DialogFace {
 public:
  RecordingFace() : loop_(std::make_shared<host::HeadlessMessageLoop>()) {}

  std::shared_ptr<host::MessageLoop> Loop() override { return loop_; }
  host::HeadlessMessageLoop& HeadlessLoop() { return *loop_; }
  void Attach(CZPNLauncherDlg* dialog) override { dialog_ = dialog; }
  void Refresh(const DialogControls& controls) override {
    last = controls;
    ++refreshes;
  }
  void Navigate(const std::string& url) override { navigations.push_back(url); }
  void ReloadPage() override { ++reloads; }
  bool ApplySkin(int /*bitmap*/) override { return false; }
  int RunModalLoop() override { return loop_->Run(); }

  DialogControls last;
  int refreshes = 0;
  int reloads = 0;
  std::vector<std::string> navigations;

 private:
  std::shared_ptr<host::HeadlessMessageLoop> loop_;
  CZPNLauncherDlg* dialog_ = nullptr;
};

}  // namespace veliro::test
