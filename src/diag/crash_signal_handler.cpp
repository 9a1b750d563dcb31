#include "diag/crash_signal_handler.h"

#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "diag/crash_report.h"

namespace veliro {
namespace {

// The plan in the form the handler reads: plain arrays, no allocation left to do.
struct ReadyPlan {
  CrashHandlerPlan source;
  std::vector<char*> environment;
};

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 128;
constexpr std::size_t kSpareStackSize = 256 * 1024;
constexpr std::size_t kPathCapacity = 4096;
// The fresh process gets this long to pack and upload before the crashed one ends regardless.
constexpr int kHelperWaitSeconds = 180;
// How long another thread gets to write its backtrace.
constexpr long kThreadAnswerMilliseconds = 500;

std::atomic<const ReadyPlan*> g_plan{nullptr};
std::atomic<pid_t> g_reportingThread{0};
std::atomic<int> g_dumpFd{-1};
std::atomic<pid_t> g_threadAnswered{0};
int g_threadDumpSignal = 0;

pid_t CurrentThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

void SleepMilliseconds(long milliseconds) {
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// Formats into a fixed buffer; what does not fit is cut.
class FixedText {
 public:
  FixedText& Add(const char* text) {
    while (*text && length_ + 1 < sizeof buffer_) buffer_[length_++] = *text++;
    buffer_[length_] = '\0';
    return *this;
  }
  FixedText& Number(std::uint64_t value, unsigned base = 10, int minDigits = 1) {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = "0123456789abcdef"[value % base];
      value /= base;
    } while (value != 0 && count < 24);
    while (count < minDigits && count < 24) digits[count++] = '0';
    char reversed[25];
    for (int i = 0; i < count; ++i) reversed[i] = digits[count - 1 - i];
    reversed[count] = '\0';
    return Add(reversed);
  }
  FixedText& Hex(std::uint64_t value) { return Add("0x").Number(value, 16, 16); }
  const char* c_str() const { return buffer_; }
  std::size_t size() const { return length_; }

 private:
  char buffer_[kPathCapacity + 256] = {};
  std::size_t length_ = 0;
};

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}
void WriteText(int fd, const FixedText& text) { WriteAll(fd, text.c_str(), text.size()); }

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

// "YYYYMMDD-hhmmss" of the local time, computed from the offset known at installation.
void AddTimeStamp(FixedText& text, long utcOffsetSeconds) {
  const std::int64_t local = static_cast<std::int64_t>(::time(nullptr)) + utcOffsetSeconds;
  std::int64_t days = local / 86400;
  std::int64_t seconds = local % 86400;
  if (seconds < 0) {
    seconds += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  text.Number(static_cast<std::uint64_t>(year)).Number(static_cast<std::uint64_t>(month), 10, 2)
      .Number(static_cast<std::uint64_t>(day), 10, 2).Add("-")
      .Number(static_cast<std::uint64_t>(seconds / 3600), 10, 2)
      .Number(static_cast<std::uint64_t>(seconds / 60 % 60), 10, 2)
      .Number(static_cast<std::uint64_t>(seconds % 60), 10, 2);
}

void WriteRegisters(int fd, const void* context) {
  FixedText text;
  text.Add("Registers:\n");
#if defined(__x86_64__)
  const auto& registers = static_cast<const ucontext_t*>(context)->uc_mcontext.gregs;
  const struct {
    const char* name;
    int index;
  } named[] = {{"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX}, {"rbx", REG_RBX},
               {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"r8", REG_R8},
               {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13},
               {"r14", REG_R14}, {"r15", REG_R15}, {"eflags", REG_EFL}};
  for (const auto& entry : named) {
    text.Add("  ").Add(entry.name).Add(" = ").Hex(static_cast<std::uint64_t>(registers[entry.index])).Add("\n");
  }
#elif defined(__aarch64__)
  const auto& machine = static_cast<const ucontext_t*>(context)->uc_mcontext;
  for (int i = 0; i < 31; ++i) text.Add("  x").Number(static_cast<std::uint64_t>(i)).Add(" = ").Hex(machine.regs[i]).Add("\n");
  text.Add("  sp = ").Hex(machine.sp).Add("\n  pc = ").Hex(machine.pc).Add("\n");
#else
  (void)context;
  text.Add("  (not recorded on this processor)\n");
#endif
  WriteText(fd, text);
}

// One line a frame: "#n 0x<address> <module>(<symbol>+0x<offset>)". A caller's frame holds the
// address after its call, which for a call that never returns may already belong to the next
// function: such frames are named by the address just before.
void WriteOwnBacktrace(int fd) {
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  for (int i = 0; i < count; ++i) {
    const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
    const std::uintptr_t lookup = i == 0 ? address : address - 1;
    FixedText line;
    line.Add("  #").Number(static_cast<std::uint64_t>(i)).Add(" ").Hex(address);
    Dl_info found{};
    if (::dladdr(reinterpret_cast<void*>(lookup), &found) != 0) {
      line.Add(" ").Add(found.dli_fname ? found.dli_fname : "?").Add("(");
      if (found.dli_sname) {
        line.Add(found.dli_sname).Add("+0x").Number(lookup - reinterpret_cast<std::uintptr_t>(found.dli_saddr), 16);
      } else {
        line.Add("+0x").Number(lookup - reinterpret_cast<std::uintptr_t>(found.dli_fbase), 16);
      }
      line.Add(")");
    }
    line.Add("\n");
    WriteText(fd, line);
  }
}

// Runs on each other thread when the reporting thread asks for its backtrace.
void OnThreadDumpRequest(int) {
  const int savedErrno = errno;
  const int fd = g_dumpFd.load();
  if (fd >= 0) {
    const pid_t self = CurrentThreadId();
    FixedText title;
    title.Add("\nThread ").Number(static_cast<std::uint64_t>(self)).Add(":\n");
    WriteText(fd, title);
    WriteOwnBacktrace(fd);
    g_threadAnswered.store(self);
  }
  errno = savedErrno;
}

// Asks every other thread, one after the other, to write its backtrace into the dump.
void WriteOtherThreads(int fd) {
  const int tasks = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (tasks < 0) return;
  const pid_t self = CurrentThreadId();
  alignas(8) char entries[4096];
  for (;;) {
    const long read = ::syscall(SYS_getdents64, tasks, entries, sizeof entries);
    if (read <= 0) break;
    for (long offset = 0; offset < read;) {
      struct Entry {
        std::uint64_t inode;
        std::int64_t next;
        unsigned short length;
        unsigned char type;
        char name[1];
      };
      const auto* entry = reinterpret_cast<const Entry*>(entries + offset);
      offset += entry->length;
      pid_t tid = 0;
      for (const char* c = entry->name; *c >= '0' && *c <= '9'; ++c) tid = tid * 10 + (*c - '0');
      if (tid <= 0 || tid == self) continue;
      g_threadAnswered.store(0);
      if (::syscall(SYS_tgkill, ::getpid(), tid, g_threadDumpSignal) != 0) continue;
      long waited = 0;
      while (g_threadAnswered.load() != tid && waited < kThreadAnswerMilliseconds) {
        SleepMilliseconds(1);
        ++waited;
      }
      if (g_threadAnswered.load() != tid) {
        FixedText silent;
        silent.Add("\nThread ").Number(static_cast<std::uint64_t>(tid)).Add(": no backtrace (did not answer)\n");
        WriteText(fd, silent);
      }
    }
  }
  ::close(tasks);
}

void CopyFileInto(int fd, const char* path) {
  const int source = ::open(path, O_RDONLY | O_CLOEXEC);
  if (source < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t read = ::read(source, buffer, sizeof buffer);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    WriteAll(fd, buffer, static_cast<std::size_t>(read));
  }
  ::close(source);
}

void WriteDump(const char* path, int signal, const siginfo_t* info, const void* context) {
  const int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  FixedText header;
  header.Add("Crash report of process ").Number(static_cast<std::uint64_t>(::getpid()))
      .Add("\nSignal: ").Number(static_cast<std::uint64_t>(signal)).Add(" (").Add(SignalName(signal))
      .Add("), code ").Number(static_cast<std::uint64_t>(info ? static_cast<unsigned>(info->si_code) : 0))
      .Add("\nFaulting address: ").Hex(info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0)
      .Add("\nCrashing thread: ").Number(static_cast<std::uint64_t>(CurrentThreadId())).Add("\n");
  WriteText(fd, header);
  if (context) WriteRegisters(fd, context);
  WriteAll(fd, "Backtrace of the crashing thread:\n", 34);
  WriteOwnBacktrace(fd);
  g_dumpFd.store(fd);
  WriteOtherThreads(fd);
  g_dumpFd.store(-1);
  WriteAll(fd, "\nMemory map:\n", 13);
  CopyFileInto(fd, "/proc/self/maps");
  ::close(fd);
}

// Starts the program again to pack, upload and delete the report, and waits a bounded time.
void RunReportProcess(const ReadyPlan& plan, const char* basePath) {
  char option[64];
  std::memcpy(option, kCrashReportOption.data(), kCrashReportOption.size());
  option[kCrashReportOption.size()] = '\0';
  char* const arguments[] = {const_cast<char*>(plan.source.program.c_str()), option,
                             const_cast<char*>(basePath), const_cast<char*>(plan.source.logPath.c_str()), nullptr};
  const pid_t child = ::fork();
  if (child < 0) return;
  if (child == 0) {
    ::execve(arguments[0], arguments, plan.environment.data());
    ::_exit(127);
  }
  for (int waited = 0; waited < kHelperWaitSeconds * 10; ++waited) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) return;
    SleepMilliseconds(100);
  }
}

void OnCrash(int signal, siginfo_t* info, void* context) {
  const pid_t self = CurrentThreadId();
  pid_t none = 0;
  if (!g_reportingThread.compare_exchange_strong(none, self)) {
    if (none == self) {
      // The handler itself crashed: end the way the system would have.
      ::signal(signal, SIG_DFL);
      ::raise(signal);
      return;
    }
    // Another thread is writing the report; the process ends when it is done.
    for (;;) ::pause();
  }
  const ReadyPlan* plan = g_plan.load();
  if (plan) {
    FixedText base;
    base.Add(plan->source.folder.c_str()).Add("/");
    AddTimeStamp(base, plan->source.utcOffsetSeconds);
    base.Add("__");
    FixedText dump;
    dump.Add(base.c_str()).Add(".dmp");
    WriteDump(dump.c_str(), signal, info, context);
    RunReportProcess(*plan, base.c_str());
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void PrepareCrashStackForThisThread() {
  // A stack overflow leaves no stack to run the handler on. The spare one is switched off before
  // it is freed at the thread's end.
  struct SpareStack {
    std::unique_ptr<char[]> memory = std::make_unique<char[]>(kSpareStackSize);
    SpareStack() {
      stack_t spare{};
      spare.ss_sp = memory.get();
      spare.ss_size = kSpareStackSize;
      ::sigaltstack(&spare, nullptr);
    }
    ~SpareStack() {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      ::sigaltstack(&off, nullptr);
    }
  };
  thread_local SpareStack spare;
  (void)spare;
}

void InstallCrashSignalHandlers(CrashHandlerPlan plan) {
  // Kept for the life of the process: a crash may come at any time, even during exit.
  static std::unique_ptr<ReadyPlan> installed;
  auto ready = std::make_unique<ReadyPlan>();
  ready->source = std::move(plan);
  for (auto& variable : ready->source.environment) ready->environment.push_back(variable.data());
  ready->environment.push_back(nullptr);
  g_plan.store(ready.get());
  if (installed) {
    // An earlier plan may still be read by a crash in progress; it stays alive.
    static std::vector<std::unique_ptr<ReadyPlan>> retired;
    retired.push_back(std::move(installed));
  }
  installed = std::move(ready);

  // The first backtrace loads the unwinder, which allocates: do it now, not in the handler.
  void* warmUp[2];
  ::backtrace(warmUp, 2);

  PrepareCrashStackForThisThread();

  struct sigaction crash {};
  crash.sa_sigaction = &OnCrash;
  crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&crash.sa_mask);
  for (int signal : kCrashSignals) ::sigaction(signal, &crash, nullptr);

  g_threadDumpSignal = SIGRTMIN + 3;
  struct sigaction request {};
  request.sa_handler = &OnThreadDumpRequest;
  request.sa_flags = SA_RESTART;
  sigemptyset(&request.sa_mask);
  ::sigaction(g_threadDumpSignal, &request, nullptr);
}

}  // namespace veliro
