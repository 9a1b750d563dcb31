#pragma once
// "VAVezedudoError.ini" beside the launcher: written when a download or install job died of a
// fault, so that the next download starts its files afresh instead of continuing what the fault
// may have left damaged.

#include <optional>
#include <string>

namespace veliro {

inline constexpr const char* ERROR_RECORD_FILE_NAME = "VAVezedudoError.ini";

struct JobErrorRecord {
  std::string action;        // "Download" or "Install"
  std::string gameCode;
  std::string packagePath;   // the install program, for "Install"

  // Writes the record, creating the file as UTF-16 when it is missing. Logs under `tag`.
  static void Write(const char* tag, const JobErrorRecord& record);
  // The record when the file exists.
  static std::optional<JobErrorRecord> Read();
  static void Delete();
};

// The game code the configuration names ([Registry] RegistryGameCode of "config.ini").
std::string ConfiguredGameCode();

}  // namespace veliro
