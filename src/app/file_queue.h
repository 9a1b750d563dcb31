#pragma once
// The download targets the action manager lines up for the install download: filled on the window
// thread, drained by the job on the worker thread. Every operation holds the queue's lock for its
// whole duration; a job that holds the worker's job lock takes this one second, never the reverse.

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>

#include "net/orlune_file.h"

namespace veliro {

class CFileQueue {
 public:
  CFileQueue() = default;
  CFileQueue(const CFileQueue&) = delete;
  CFileQueue& operator=(const CFileQueue&) = delete;

  // Appends a target at the end.
  void pushItem(std::unique_ptr<COrluneFile> item);
  // Removes and returns the first target; null when the queue is empty.
  std::unique_ptr<COrluneFile> popItem();
  std::size_t sizeItem() const;
  // Removes and deletes every target.
  void clearItems();

 private:
  mutable std::mutex m_lock;
  std::list<std::unique_ptr<COrluneFile>> m_items;
};

}  // namespace veliro
