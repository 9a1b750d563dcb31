#pragma once
// "VAVezedudoStatus.ini" beside the launcher: the file check's status, shared with the window. It
// exists while a check runs and stays after one that did not finish, so that the next start checks
// again; the window asks a running check to stop through it.

#include <string>
#include <string_view>

namespace veliro {

inline constexpr std::string_view kCheckStatusFileName = "VAVezedudoStatus.ini";
inline constexpr std::string_view kCheckStatusSection = "Status";

// [Status] Step values.
inline constexpr std::string_view kCheckStepDownload = "0";   // list download and load
inline constexpr std::string_view kCheckStepCleanup = "1";    // clean-up (one game code only)
inline constexpr std::string_view kCheckStepReplace = "2";    // replacing files
// [Status] Status values.
inline constexpr std::string_view kCheckRunning = "0";
inline constexpr std::string_view kCheckStopAsked = "1";      // also: step 2 under way

std::string CheckStatusFilePath();
bool CheckStatusFileExists();

// Creates the file as an empty Unicode file (UTF-16LE with its byte-order mark) when it is missing,
// so that every later write keeps that encoding.
bool CreateCheckStatusFile();

std::string ReadCheckStatus(std::string_view key);
bool WriteCheckStatus(std::string_view key, std::string_view value);

bool DeleteCheckStatusFile();

}  // namespace veliro
