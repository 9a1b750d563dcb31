#pragma once
// The face the user sees: what shows the launcher's message boxes and its folder picker (the Qt
// window, the console of the headless mode, or a test's recorder). The running program installs
// one; the launcher's logic only ever sees the results.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win_types.h"
#include "platform/window_messages.h"

namespace veliro {

class UserFace {
 public:
  virtual ~UserFace() = default;

  // Shows a modal box and returns one of the MSGBOX_RESULT_* values (base/message_box.h). Any
  // thread may ask: a face shows the box on its window's own thread while the caller waits, as a
  // modal box of the window does.
  virtual int ShowMessageBox(int kind, std::string_view title, std::string_view text) = 0;

  // Lets the user choose a folder with a picker owned by `owner`; the chosen Windows path, or
  // nullopt when the user cancelled. A face without a picker chooses nothing.
  virtual std::optional<std::string> BrowseForFolder(host::HWND /*owner*/, std::string_view /*title*/,
                                                     UINT /*flags*/) {
    return std::nullopt;
  }
};

// Installs the face for the rest of the process (or until the next call) and returns the previous
// one, so that a test restores what was there.
std::shared_ptr<UserFace> SetUserFace(std::shared_ptr<UserFace> face);

// The installed face; null when none is.
std::shared_ptr<UserFace> CurrentUserFace();

}  // namespace veliro
