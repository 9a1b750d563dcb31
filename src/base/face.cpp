#include "base/face.h"

#include <mutex>

namespace veliro {
namespace {

// Installed once by the running program, read by any thread.
struct FaceSlot {
  std::mutex mutex;
  std::shared_ptr<UserFace> face;
};

FaceSlot& Slot() {
  static FaceSlot slot;
  return slot;
}

}  // namespace

std::shared_ptr<UserFace> SetUserFace(std::shared_ptr<UserFace> face) {
  auto& slot = Slot();
  const std::lock_guard lock(slot.mutex);
  std::swap(slot.face, face);
  return face;
}

std::shared_ptr<UserFace> CurrentUserFace() {
  auto& slot = Slot();
  const std::lock_guard lock(slot.mutex);
  return slot.face;
}

}  // namespace veliro
