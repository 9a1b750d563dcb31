#pragma once
// The launcher's modal message helper. The window that is shown (skinned Qt box, or a console
// prompt in headless mode) is a service the running face installs; the launcher only sees results.

#include <memory>
#include <string>
#include <string_view>

namespace veliro {

// Kinds of box the launcher shows.
inline constexpr int MSGBOX_QUESTION = 10;      // "Confirm" and "Close"
inline constexpr int MSGBOX_INFORMATION = 20;   // "Confirm" only

// Results of a box.
inline constexpr int MSGBOX_RESULT_CONFIRM = 50;
inline constexpr int MSGBOX_RESULT_CLOSE = 60;
inline constexpr int MSGBOX_RESULT_OTHER = 61;   // closed by Enter, Escape or the system

// The longest title or text a box takes, in characters.
inline constexpr std::size_t kMessageBoxTextCapacity = 8191;

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  // Shows a modal box and returns one of the results above.
  virtual int Show(int kind, std::string_view title, std::string_view text) = 0;
};

// Installs the service that ShowMessageBox uses (the window face does this at start-up); returns
// the previous one. Without a service every box answers MSGBOX_RESULT_OTHER.
std::shared_ptr<MessageBoxService> SetMessageBoxService(std::shared_ptr<MessageBoxService> service);

// Shows a box of `kind` with title and text cut to 8,191 characters. `unused` is kept for the
// callers' sake and ignored.
int ShowMessageBox(int kind, std::string_view title, std::string_view text, int unused = 0);

}  // namespace veliro
