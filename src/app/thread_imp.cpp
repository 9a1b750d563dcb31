/*
 * Runs a derived class's Run on its own thread, once per period, until it is stopped. CreateThread
 * makes two manual-reset events and the thread. The thread waits on the stop event for one period
 * before each Run and sets the ended event as it leaves. Shutdown and the destructor request a
 * stop on both the stop source and the stop event, then wait on the ended event or join. A thrown
 * fault is logged and reported through OnThreadError(1) without ending the loop.
 */
#include "app/thread_imp.h"

#include <exception>
#include <system_error>

#include "base/log.h"
#include "diag/crash_report.h"
#include "diag/system_information.h"
#include "platform/last_error.h"
#include "platform/wait.h"

namespace veliro {
namespace {

// The fault code logged for an exception thrown inside Run: an application-defined code, since
// there is no processor exception behind it.
constexpr DWORD kThrownExceptionCode = 0xE0000001;

// Logs a fault caught on the thread the way the launcher logs every fault.
void LogLocalException(const char* what) {
  WRITE_LOG("GetLocalException", "start.");
  WRITE_LOG("GetLocalException", "%s", GetSystemInformation().c_str());
  WRITE_LOG("GetLocalException", "ERR_CODE = 0x%x , ERR_EIP = 0x%x",
           kThrownExceptionCode, 0u);
  WRITE_LOG("GetLocalException", "Exception Error : %s", what);
  WRITE_LOG("GetLocalException", "end.");
}

}  // namespace

CwThreadImp::CwThreadImp() = default;

CwThreadImp::~CwThreadImp() { JoinThread(); }

BOOL CwThreadImp::CreateThread(std::string_view eventName, DWORD periodMs) {
  if (m_thread.joinable()) return FALSE;
  m_dwPeriodMs = periodMs;
  m_strEventName.assign(eventName);
  // The stop source must be fresh before the thread starts, or a request left from the last thread
  // would stop this one at once.
  RenewStopRequest();
  m_pStopEvent = std::make_unique<host::Event>(host::Event::ResetMode::Manual);
  m_pEndedEvent = std::make_unique<host::Event>(host::Event::ResetMode::Manual);
  try {
    m_thread = std::thread(&CwThreadImp::ThreadMain, this);
  } catch (const std::system_error& error) {
    host::SetLastError(host::ErrorFromErrno(error.code().value()));
    WRITE_LOG("CwThreadImp::CreateThread", "_beginthreadex(CwThreadImp::ThreadMain) Error(%d).",
             static_cast<int>(host::GetLastError()));
    CloseHandles();
    return FALSE;
  }
  // A thread that is gone within its first second did not start properly.
  if (m_pEndedEvent->Wait(kStartCheckMs) == host::WAIT_OBJECT_0) {
    WRITE_LOG("CwThreadImp::CreateThread", "dwExit(%d) Error(%d).", 0,
             static_cast<int>(host::GetLastError()));
    m_thread.join();
    CloseHandles();
    return FALSE;
  }
  return TRUE;
}

BOOL CwThreadImp::IsActive() const {
  return m_thread.joinable() && m_pEndedEvent && !m_pEndedEvent->IsSet();
}

BOOL CwThreadImp::Shutdown() {
  if (m_thread.joinable()) {
    m_stop.request_stop();
    m_pStopEvent->Set();
    // On a timeout the handles are kept, because the thread still waits on them.
    if (m_pEndedEvent->Wait(m_dwPeriodMs) != host::WAIT_OBJECT_0) {
      WRITE_LOG("CwThreadImp::Shutdown", "WAIT_OBJECT_0");
      return FALSE;
    }
    m_thread.join();
  }
  CloseHandles();
  return TRUE;
}

void CwThreadImp::RenewStopRequest() {
  // A stop_source cannot be cleared, so a used one is replaced.
  if (m_stop.stop_requested()) m_stop = std::stop_source();
}

bool CwThreadImp::IsStopRequested() const noexcept { return m_stop.stop_requested(); }

void CwThreadImp::JoinThread() {
  if (m_thread.joinable()) {
    m_stop.request_stop();
    m_pStopEvent->Set();
    m_thread.join();
  }
  CloseHandles();
}

void CwThreadImp::CloseHandles() {
  m_pStopEvent.reset();
  m_pEndedEvent.reset();
}

void CwThreadImp::ThreadMain() {
  PrepareCrashReportForThisThread();
  WRITE_LOG("CwThreadImp::ThreadMain", "start.");
  for (;;) {
    const char* fault = nullptr;
    // The text lives outside the try, so the pointer taken from it stays valid after the catch
    // block ends.
    std::string faultText;
    try {
      // The period wait is the pause between runs; setting the stop event ends it early.
      if (m_pStopEvent->Wait(m_dwPeriodMs) == host::WAIT_OBJECT_0) {
        WRITE_LOG("CwThreadImp::ThreadMain", "WAIT_OBJECT_0");
        break;
      }
      if (!Run()) {
        WRITE_LOG("CwThreadImp::ThreadMain", "pThreadImp->Run Error(%d).",
                 static_cast<int>(host::GetLastError()));
        OnThreadError(0);
        break;
      }
    } catch (const std::exception& error) {
      faultText = error.what();
      fault = faultText.c_str();
    } catch (...) {
      fault = "unknown exception";
    }
    if (fault == nullptr) continue;

    // The fault is reported and the thread lives on: the job's state is unchanged, so a job that
    // was running starts again at the next pass.
    LogLocalException(fault);
    WRITE_LOG("CwThreadImp::ThreadMain", "__except Error(%d).",
             static_cast<int>(host::GetLastError()));
    // An exception from the handler is logged and dropped, so the loop goes on.
    try {
      OnThreadError(1);
    } catch (const std::exception& error) {
      WRITE_LOG("CwThreadImp::ThreadMain", "Exception Error : %s",
               error.what());
    } catch (...) {
      WRITE_LOG("CwThreadImp::ThreadMain", "Exception Error : %s",
               "unknown exception");
    }
  }
  m_pEndedEvent->Set();
}

}  // namespace veliro
