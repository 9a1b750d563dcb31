/*
 * Keeps one process-wide box service behind a mutex; ShowMessageBox reads it and forwards the cut
 * text, and SetMessageBoxService replaces it.
 */
#include "app/message_box.h"

#include <mutex>
#include <string>

#include "platform/text.h"

namespace veliro {
namespace {

// The face that shows boxes: installed once by the running window, read by any thread.
struct ServiceSlot {
  std::mutex mutex;
  std::shared_ptr<MessageBoxService> service;
};

ServiceSlot& Slot() {
  static ServiceSlot slot;
  return slot;
}

}  // namespace

std::shared_ptr<MessageBoxService> SetMessageBoxService(std::shared_ptr<MessageBoxService> service) {
  auto& slot = Slot();
  const std::lock_guard lock(slot.mutex);
  std::swap(slot.service, service);
  return service;
}

int ShowMessageBox(int kind, std::string_view title, std::string_view text, int /*unused*/) {
  std::shared_ptr<MessageBoxService> service;
  {
    auto& slot = Slot();
    const std::lock_guard lock(slot.mutex);
    // Only the copy is made under the lock. The modal Show runs outside it, so a replacement can
    // proceed meanwhile, and the copy keeps the old service alive until Show returns.
    service = slot.service;
  }
  if (!service) return MSGBOX_RESULT_OTHER;
  return service->Show(kind, host::FitToBuffer(title, kMessageBoxTextCapacity + 1),
                       host::FitToBuffer(text, kMessageBoxTextCapacity + 1));
}

}  // namespace veliro
