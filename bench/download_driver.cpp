// One download exactly as the patch job runs it, for the benchmark: TargetDownload on a worker
// thread, its progress adapted as the job adapts it, and every notice a blocking window message
// to a message loop on the main thread, whose handler does the window's arithmetic (percentages
// and the path text).
//
//   download_driver <url> <host file> <expected size> [--no-progress] [--rate-limit=<bytes/s>]
//
// Prints "ok messages=<n>" (the notices the window handled) and exits 0 when the file is complete.

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "base/progress_sink.h"
#include "base/transfer_options.h"
#include "net/orlune_file.h"
#include "net/target_transfer.h"
#include "patch/handler_download_progress.h"
#include "platform/headless_message_loop.h"
#include "platform/paths.h"
#include "platform/window_messages.h"

namespace {

constexpr UINT kStatusMessage = host::WM_USER + 103;

// The window side: what the launcher's window computes for each notice.
struct WindowState {
  std::uint64_t messages = 0;
  int upperPercent = 0;
  int lowerPercent = 0;
  std::string pathText;
};

// Sends every notice to the window and waits for it, as the action manager's CallBackHandler does.
class WindowSink final : public veliro::ProgressSink {
 public:
  explicit WindowSink(host::HWND window) : window_(window) {}
  void Notify() override { host::SendMessage(window_, kStatusMessage, reinterpret_cast<host::WPARAM>(this), 0); }
  void ReportError(int, std::string_view) override {}

 private:
  host::HWND window_;
};

std::optional<std::uint64_t> ParseCount(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: download_driver <url> <host file> <size> [--no-progress] [--rate-limit=N]\n");
    return 2;
  }
  const auto size = ParseCount(argv[3]);
  if (!size) return 2;
  bool withProgress = true;
  veliro::TransferOptions options;
  for (int i = 4; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--no-progress") {
      withProgress = false;
    } else if (argument.starts_with("--rate-limit=")) {
      const auto limit = ParseCount(argument.substr(13));
      if (!limit) return 2;
      options.maxReceiveBytesPerSecond = *limit;
    } else {
      return 2;
    }
  }

  auto loop = std::make_shared<host::HeadlessMessageLoop>();
  WindowState state;
  host::WindowHandle window(loop, [&state](host::HWND, UINT message, host::WPARAM wParam, host::LPARAM) {
    if (message != kStatusMessage || wParam == 0) return host::LRESULT{0};
    const auto& sink = *reinterpret_cast<const veliro::ProgressSink*>(wParam);
    ++state.messages;
    state.upperPercent = veliro::ProgressPercent(sink.m_nStepDone, sink.m_nStepTotal);
    state.lowerPercent = veliro::ProgressPercent(sink.m_nDone + sink.m_nCompleted, sink.m_nTotal);
    state.pathText = sink.m_strItem;
    return host::LRESULT{0};
  });

  bool complete = false;
  std::thread worker([&] {
    WindowSink sink(window.get());
    sink.m_nKind = veliro::CALLBACK_KIND_PATCH;
    sink.m_nStage = veliro::STATUS_WORKING;
    sink.m_nTotal = *size;
    sink.m_strItem = argv[2];
    veliro::HandlerDownloadProgress progress(sink);
    veliro::COrluneFile target;
    target.SetFilePath(host::ToWindowsPath(argv[2]));
    target.SetUrl(argv[1]);
    target.SetTotalSize(*size);
    complete = veliro::TargetDownload(target, withProgress ? &progress : nullptr, options) == TRUE;
    host::EndModalLoop(window.get(), 0);
  });
  loop->Run();
  worker.join();
  if (!complete) {
    std::fprintf(stderr, "download_driver: download failed\n");
    return 1;
  }
  std::printf("ok messages=%llu percent=%d\n", static_cast<unsigned long long>(state.messages), state.upperPercent);
  return 0;
}
