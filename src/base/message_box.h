#pragma once
// The launcher's modal message helper. The box itself is shown by the installed face (base/face.h):
// the skinned Qt box, or a console prompt in headless mode; the launcher only sees results.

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

// Shows a box of `kind` with title and text cut to 8,191 characters through the installed face;
// without a face every box answers MSGBOX_RESULT_OTHER. `unused` is kept for the
// callers' sake and ignored.
int ShowMessageBox(int kind, std::string_view title, std::string_view text, int unused = 0);

}  // namespace veliro
