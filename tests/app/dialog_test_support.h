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
#include "app/message_box.h"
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

struct ShownBox {
  int kind;
  std::string title;
  std::string text;
};

// Records every box and answers with the queued answers, then with "Confirm".
class RecordingBoxes final : public MessageBoxService {
 public:
  int Show(int kind, std::string_view title, std::string_view text) override {
    const std::lock_guard lock(mutex_);
    shown_.push_back({kind, std::string(title), std::string(text)});
    if (answers.empty()) return MSGBOX_RESULT_CONFIRM;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::vector<ShownBox> Shown() const {
    const std::lock_guard lock(mutex_);
    return shown_;
  }

  std::deque<int> answers;

 private:
  mutable std::mutex mutex_;
  std::vector<ShownBox> shown_;
};

// Installs a RecordingBoxes for the life of the object.
class BoxRecorder {
 public:
  BoxRecorder() : boxes_(std::make_shared<RecordingBoxes>()), previous_(SetMessageBoxService(boxes_)) {}
  ~BoxRecorder() { SetMessageBoxService(previous_); }
  RecordingBoxes& operator*() { return *boxes_; }
  RecordingBoxes* operator->() { return boxes_.get(); }

 private:
  std::shared_ptr<RecordingBoxes> boxes_;
  std::shared_ptr<MessageBoxService> previous_;
};

}  // namespace veliro::test
