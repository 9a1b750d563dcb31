/*
 * Shows a box through the current face, with title and text cut to kMessageBoxTextCapacity;
 * without a face it answers MSGBOX_RESULT_OTHER.
 */
#include "base/message_box.h"

#include "base/face.h"
#include "platform/text.h"

namespace veliro {

int ShowMessageBox(int kind, std::string_view title, std::string_view text, int /*unused*/) {
  const std::shared_ptr<UserFace> face = CurrentUserFace();
  if (!face) return MSGBOX_RESULT_OTHER;
  return face->ShowMessageBox(kind, host::FitToBuffer(title, kMessageBoxTextCapacity + 1),
                              host::FitToBuffer(text, kMessageBoxTextCapacity + 1));
}

}  // namespace veliro
