/*
 * Drives CWorkThread, which runs CWorkerImp jobs on a thread of its own: Create starts the thread
 * with an optional first job, SetJob hands over a new job and deletes the previous one, and
 * Shutdown or destruction stops the thread. In these tests each job's Action is called once. A
 * FALSE return ends the thread, while a throw is reported through ActionError and the thread lives
 * on. JobTrace keeps what a job did outside the job, because the thread deletes jobs.
 */
#include "app/work_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/callback_handler.h"
#include "base/error_codes.h"
#include "app/window_message_ids.h"
#include "platform/headless_message_loop.h"
#include "platform/window_messages.h"

namespace veliro {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What a test job did, kept outside the job because the thread deletes the job.
struct JobTrace {
  // These are atomics because the worker thread writes them while the test thread polls them.
  std::atomic<int> actions{0};
  std::atomic<int> lastError{0};
  std::atomic<int> errors{0};
  std::atomic<bool> deleted{false};
  std::atomic<bool> sawCancel{false};
};

template <typename Body>
class TestJob final : public CWorkerImp {
 public:
  TestJob(JobTrace& trace, Body body) : trace_(trace), body_(std::move(body)) {}
  // Lets a test see when the thread has deleted the job.
  ~TestJob() override { trace_.deleted = true; }

  BOOL Action() override {
    ++trace_.actions;
    // The body receives the job, to set states and check cancellation, and the trace, to record
    // what it saw.
    return body_(*this, trace_);
  }
  void ActionError(int nCode) override {
    trace_.lastError = nCode;
    ++trace_.errors;
  }

 private:
  JobTrace& trace_;
  Body body_;
};

template <typename Body>
CWorkerImp* MakeJob(JobTrace& trace, Body body) {
  return new TestJob<Body>(trace, std::move(body));
}

// A job that does its work once and ends, as every real job does.
CWorkerImp* FinishingJob(JobTrace& trace) {
  return MakeJob(trace, [](CWorkerImp& job, JobTrace&) {
    job.SetState(WORK_START);
    job.SetState(WORK_END);
    return TRUE;
  });
}

template <typename Predicate>
bool WaitFor(Predicate predicate, std::chrono::milliseconds limit = 3s) {
  const auto end = Clock::now() + limit;
  while (!predicate()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(WorkThread, SetJobBeforeCreateIsRefusedAndLeavesTheJobWithTheCaller) {
  JobTrace trace;
  // The unique_ptr keeps ownership, since a refused SetJob leaves the job with the caller.
  std::unique_ptr<CWorkerImp> job(FinishingJob(trace));
  CWorkThread thread;
  EXPECT_EQ(thread.SetJob(job.get()), FALSE);
  EXPECT_FALSE(trace.deleted);
  EXPECT_FALSE(thread.IsActive());
}

TEST(WorkThread, CreateWaitsASecondForAHealthyThreadThenShutsDownWithinAPeriod) {
  CWorkThread thread;
  const auto start = Clock::now();
  ASSERT_EQ(thread.Create(nullptr), TRUE);
  // Create returns only after at least a second, while it waits for the new thread.
  EXPECT_GE(Clock::now() - start, 1000ms);
  EXPECT_TRUE(thread.IsActive());
  EXPECT_TRUE(thread.HasThread());
  EXPECT_TRUE(thread.HasStopEvent());
  EXPECT_EQ(thread.Create(nullptr), FALSE) << "one thread per object";

  EXPECT_EQ(thread.Shutdown(), TRUE);
  EXPECT_FALSE(thread.IsActive());
  EXPECT_FALSE(thread.HasThread());
}

TEST(WorkThread, RunsAJobOnceAndDeletesItWhenTheNextArrives) {
  JobTrace first;
  JobTrace second;
  CWorkThread thread;
  ASSERT_EQ(thread.Create(FinishingJob(first)), TRUE);
  ASSERT_TRUE(WaitFor([&] { return first.actions == 1; }));
  // After 350 ms the thread has polled several more times, yet Action has still been called only
  // once.
  std::this_thread::sleep_for(350ms);   // several more polls
  EXPECT_EQ(first.actions, 1);

  ASSERT_EQ(thread.SetJob(FinishingJob(second)), TRUE);
  // Handing over the second job deletes the first before SetJob returns.
  EXPECT_TRUE(first.deleted);
  ASSERT_TRUE(WaitFor([&] { return second.actions == 1; }));
  EXPECT_TRUE(thread.IsActive());
}

TEST(WorkThread, AFailedJobEndsTheThread) {
  JobTrace trace;
  CWorkThread thread;
  ASSERT_EQ(thread.Create(nullptr), TRUE);
  ASSERT_EQ(thread.SetJob(MakeJob(trace, [](CWorkerImp& job, JobTrace&) {
              job.SetState(WORK_START);
              return FALSE;
            })),
            TRUE);
  ASSERT_TRUE(WaitFor([&] { return !thread.IsActive(); }));
  EXPECT_EQ(trace.actions, 1);
  JobTrace late;
  // The thread has ended, so SetJob refuses the job and the unique_ptr deletes it.
  std::unique_ptr<CWorkerImp> job(FinishingJob(late));
  EXPECT_EQ(thread.SetJob(job.get()), FALSE);
}

TEST(WorkThread, AFaultInsideAJobIsReportedOnceAs800AndEndsTheJob) {
  // Anything thrown counts, not only standard exceptions; a job that would fault at every start
  // runs once, is reported once, and the window's run ends.
  for (const bool standard : {true, false}) {
    SCOPED_TRACE(standard ? "std::exception" : "int");
    auto loop = std::make_shared<host::HeadlessMessageLoop>();
    host::WindowHandle window(loop, [](host::HWND, UINT, host::WPARAM, host::LPARAM) {
      return host::LRESULT{0};
    });
    JobTrace trace;
    CWorkThread thread;
    thread.SetMainWindow(window.get());
    ASSERT_EQ(thread.Create(MakeJob(trace, [standard](CWorkerImp& job, JobTrace&) -> BOOL {
                job.SetState(WORK_START);
                if (standard) throw std::runtime_error("bad pointer");
                throw 42;
              })),
              TRUE);
    // Run returns only once the fault has ended the window's run, so the test would hang here
    // otherwise.
    EXPECT_EQ(loop->Run(), 0);
    // Five worker periods give the thread time to run the job again; the counts below show it did
    // not.
    std::this_thread::sleep_for(5 * WORKER_THREAD_PERIOD_MS * 1ms);
    EXPECT_EQ(trace.actions, 1);
    EXPECT_EQ(trace.errors, 1);
    EXPECT_EQ(trace.lastError, ERROR_JOB_FAULT);
    // The thread lives on for the next job.
    EXPECT_TRUE(thread.IsActive());
  }
}

TEST(WorkThread, AFailedJobEndsTheMainWindowAfterItsErrorMessage) {
  auto loop = std::make_shared<host::HeadlessMessageLoop>();
  std::vector<UINT> handled;
  host::WindowHandle window(loop, [&](host::HWND, UINT message, host::WPARAM, host::LPARAM) {
    handled.push_back(message);
    return host::LRESULT{0};
  });
  JobTrace trace;
  CWorkThread thread;
  thread.SetMainWindow(window.get());
  const host::HWND target = window.get();
  ASSERT_EQ(thread.Create(MakeJob(trace, [target](CWorkerImp& job, JobTrace&) {
              job.SetState(WORK_START);
              host::SendMessage(target, WM_REPORT_ERROR, 0, 0);
              return FALSE;
            })),
            TRUE);
  EXPECT_EQ(loop->Run(), 0);
  // The job's own WM_REPORT_ERROR is the only message handled before the loop ends, so the error
  // is shown before the run stops.
  EXPECT_EQ(handled, std::vector<UINT>{WM_REPORT_ERROR});
  EXPECT_TRUE(WaitFor([&] { return !thread.IsActive(); }));
}

// A long job that honours its cancellation check, after `deafFor` without looking at it: closing
// the window must end it promptly, without killing the thread.
CWorkerImp* LongJob(JobTrace& trace, std::atomic<bool>& running,
                    std::chrono::milliseconds deafFor = 0ms) {
  // running belongs to the test, which outlives the job, so capturing it by reference is sound;
  // deafFor is copied.
  return MakeJob(trace, [&running, deafFor](CWorkerImp& job, JobTrace& t) {
    job.SetState(WORK_START);
    running = true;
    std::this_thread::sleep_for(deafFor);
    // The job runs for at most 30 s, far longer than any wait in the tests, so only cancellation
    // ends it in time.
    const auto end = Clock::now() + 30s;
    while (Clock::now() < end) {
      if (job.IsCancelled()) {
        t.sawCancel = true;
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
    job.SetState(WORK_END);
    return TRUE;
  });
}

TEST(WorkThread, ShutdownDuringALongJobFailsAfterAPeriodAndTheJobEndsAtItsCancellationCheck) {
  JobTrace trace;
  std::atomic<bool> running{false};
  auto thread = std::make_unique<CWorkThread>();
  ASSERT_EQ(thread->Create(nullptr), TRUE);
  // The job ignores cancellation for 600 ms, longer than the whole wait Shutdown makes below, so
  // Shutdown must give up.
  ASSERT_EQ(thread->SetJob(LongJob(trace, running, 600ms)), TRUE);
  ASSERT_TRUE(WaitFor([&] { return running.load(); }));

  auto start = Clock::now();
  EXPECT_EQ(thread->Shutdown(), FALSE);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, 100ms);
  // Shutdown gives up after a bounded wait instead of waiting for the job to end.
  EXPECT_LT(waited, 450ms);
  EXPECT_TRUE(thread->HasThread()) << "a thread that did not end keeps its handle";

  start = Clock::now();
  // Destroying the thread after a failed Shutdown still ends it: the job reaches its check once
  // the 600 ms pass, and is deleted, all within a second.
  thread.reset();
  EXPECT_LT(Clock::now() - start, 1000ms);
  EXPECT_TRUE(trace.sawCancel);
  EXPECT_TRUE(trace.deleted);
}

TEST(WorkThread, DestroyingTheThreadEndsARunningJobWithinASecond) {
  JobTrace trace;
  std::atomic<bool> running{false};
  auto thread = std::make_unique<CWorkThread>();
  ASSERT_EQ(thread->Create(LongJob(trace, running)), TRUE);
  ASSERT_TRUE(WaitFor([&] { return running.load(); }));
  const auto start = Clock::now();
  thread.reset();
  EXPECT_LT(Clock::now() - start, 1000ms);
  EXPECT_TRUE(trace.sawCancel);
}

TEST(WorkThread, StoppingOneWorkerLeavesAnotherRunning) {
  CWorkThread first;
  CWorkThread second;
  ASSERT_EQ(first.Create(nullptr), TRUE);
  ASSERT_EQ(second.Create(nullptr), TRUE);
  EXPECT_EQ(first.Shutdown(), TRUE);
  std::this_thread::sleep_for(250ms);
  // 250 ms after first was shut down, second is still active and still runs a new job.
  EXPECT_TRUE(second.IsActive());
  JobTrace trace;
  ASSERT_EQ(second.SetJob(FinishingJob(trace)), TRUE);
  EXPECT_TRUE(WaitFor([&] { return trace.actions == 1; }));
}

}  // namespace
}  // namespace veliro
