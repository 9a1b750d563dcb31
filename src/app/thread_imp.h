#pragma once
// A thread that calls Run every period until it is stopped, Run fails, or the object goes away.
//
// On this host a fault inside Run is a thrown exception: it is caught on the thread, logged with
// the exception's text, and handed to OnThreadError(1), after which the thread goes on polling.
// Hardware faults (a bad pointer) are not caught here; they reach the crash handler, because
// resuming a thread after one could go on with corrupted state and locks held.

#include <memory>
#include <string>
#include <stop_token>
#include <string_view>
#include <thread>

#include "platform/event.h"
#include "platform/win_types.h"

namespace veliro {

class CwThreadImp {
 public:
  static constexpr DWORD kDefaultPeriodMs = 100;
  // How long CreateThread waits to see the new thread alive before it reports success.
  static constexpr DWORD kStartCheckMs = 1000;

  CwThreadImp();
  CwThreadImp(const CwThreadImp&) = delete;
  CwThreadImp& operator=(const CwThreadImp&) = delete;
  // A derived class must stop its thread (JoinThread) in its own destructor, because the thread
  // calls its virtual operations.
  virtual ~CwThreadImp();

  // Starts the thread with its stop event. FALSE when a thread already exists or does not run.
  // `eventName` names the stop event in the log only: the event is private to this process, so
  // one launcher can never stop another's worker.
  BOOL CreateThread(std::string_view eventName, DWORD periodMs);
  // The thread runs (has not ended).
  BOOL IsActive() const;
  // Signals the stop event and waits one period for the thread to end. FALSE when it is still
  // running then; it keeps its handle and ends at its next stop check.
  BOOL Shutdown();

  bool HasThread() const noexcept { return m_thread.joinable(); }
  bool HasStopEvent() const noexcept { return m_pStopEvent != nullptr; }
  // True once Shutdown (or the destructor) asked the thread to stop; jobs poll it.
  bool IsStopRequested() const noexcept;
  // The same request for what a job passes down (transfers, decodes, extractions), which check it
  // between blocks.
  std::stop_token StopToken() const noexcept { return m_stop.get_token(); }
  DWORD Period() const noexcept { return m_dwPeriodMs; }

 protected:
  // One unit of work; FALSE ends the thread after OnThreadError(0).
  virtual BOOL Run() = 0;
  // flag 0: Run returned FALSE; flag 1: Run raised a fault.
  virtual void OnThreadError(int flag) = 0;

  // Asks the thread to stop and waits until it has ended, however long its current Run takes.
  void JoinThread();
  // A new stop request for the next thread when the last one was used; call only while no thread
  // runs. Jobs handed over before CreateThread take their token after this.
  void RenewStopRequest();

 private:
  void ThreadMain();
  void CloseHandles();

  std::thread m_thread;
  std::stop_source m_stop;
  std::unique_ptr<host::Event> m_pStopEvent;
  std::unique_ptr<host::Event> m_pEndedEvent;   // set by the thread as its last act
  std::string m_strEventName;
  DWORD m_dwPeriodMs = kDefaultPeriodMs;
};

}  // namespace veliro
