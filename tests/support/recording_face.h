#pragma once
// A face for tests: records every box and answers it from a queue (then with "Confirm"), and
// answers the folder picker with a chosen folder. FaceInstaller puts it in place for its life and
// restores the face that was there before.

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/face.h"
#include "base/message_box.h"

namespace veliro::test {

struct ShownBox {
  int kind;
  std::string title;
  std::string text;
};

struct PickerCall {
  host::HWND owner;
  std::string title;
  UINT flags;
};

class RecordingUserFace final : public UserFace {
 public:
  int ShowMessageBox(int kind, std::string_view title, std::string_view text) override {
    const std::lock_guard lock(mutex_);
    shown_.push_back({kind, std::string(title), std::string(text)});
    if (answers.empty()) return MSGBOX_RESULT_CONFIRM;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<std::string> BrowseForFolder(host::HWND owner, std::string_view title, UINT flags) override {
    const std::lock_guard lock(mutex_);
    pickerCalls_.push_back({owner, std::string(title), flags});
    return folder;
  }

  std::vector<ShownBox> Shown() const {
    const std::lock_guard lock(mutex_);
    return shown_;
  }
  std::vector<PickerCall> PickerCalls() const {
    const std::lock_guard lock(mutex_);
    return pickerCalls_;
  }

  // Set these before the code under test asks.
  std::deque<int> answers;
  std::optional<std::string> folder;

 private:
  mutable std::mutex mutex_;
  std::vector<ShownBox> shown_;
  std::vector<PickerCall> pickerCalls_;
};

class FaceInstaller {
 public:
  FaceInstaller() : face_(std::make_shared<RecordingUserFace>()), previous_(SetUserFace(face_)) {}
  FaceInstaller(const FaceInstaller&) = delete;
  FaceInstaller& operator=(const FaceInstaller&) = delete;
  ~FaceInstaller() { SetUserFace(previous_); }

  RecordingUserFace& operator*() { return *face_; }
  RecordingUserFace* operator->() { return face_.get(); }

 private:
  std::shared_ptr<RecordingUserFace> face_;
  std::shared_ptr<UserFace> previous_;
};

}  // namespace veliro::test
