/*
 * A lock-guarded first-in first-out queue of owned download targets: pushes go to the back, and
 * pops take the front and hand ownership to the caller.
 */
#include "app/file_queue.h"

namespace veliro {

void CFileQueue::pushItem(std::unique_ptr<COrluneFile> item) {
  const std::lock_guard lock(m_lock);
  m_items.push_back(std::move(item));
}

std::unique_ptr<COrluneFile> CFileQueue::popItem() {
  const std::lock_guard lock(m_lock);
  if (m_items.empty()) return nullptr;
  std::unique_ptr<COrluneFile> first = std::move(m_items.front());
  m_items.pop_front();
  return first;
}

std::size_t CFileQueue::sizeItem() const {
  const std::lock_guard lock(m_lock);
  return m_items.size();
}

void CFileQueue::clearItems() {
  // The targets are destroyed when `removed` goes out of scope, after the lock is released.
  std::list<std::unique_ptr<COrluneFile>> removed;
  {
    const std::lock_guard lock(m_lock);
    removed.swap(m_items);
  }
}

}  // namespace veliro
