#pragma once
// One pass of fetching a patch or check list from the patch server into a local file. The two jobs
// share it and decide themselves what a result means (their error codes, their retries).

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/transfer_options.h"
#include "patch/macro_table.h"

namespace veliro {

enum class ListFetchOutcome {
  Complete,           // the whole announced length is in the file
  EmptyLength,        // the server announced no length (or 0): no file was written
  NoSession,          // no session could be made
  NotOpened,          // the URL did not open after every reconnection
  StatusQueryFailed,  // the server sent no valid answer
  BadStatus,          // an answer other than 200
  FileNotOpened,      // the local file could not be created
  Incomplete,         // fewer bytes than announced arrived (read failure, stop request, full disk)
};

struct ListFetchResult {
  ListFetchOutcome outcome = ListFetchOutcome::NoSession;
  long status = 0;
  std::uint64_t length = 0;     // the announced Content-Length
  std::uint64_t received = 0;   // the bytes written to the file
};

struct ListFetchRules {
  const char* logTag = "";
  // Further opens after the first one failed, each in a new session.
  int reconnections = 50;
  // Empty reads tolerated before the first byte arrived.
  int emptyReadsBeforeData = 0;
};

// Fetches `url` into `localPath` (a Windows path; an existing file is replaced) in 8192-byte blocks.
// The system's last error says why an outcome other than Complete or EmptyLength came about.
ListFetchResult FetchListFile(std::string_view url, std::string_view localPath,
                              const ListFetchRules& rules, const TransferOptions& options);

// The last path segment of a list URL (after its last "/"), or empty when it is not a plain file
// name (empty, "." or "..", or holding a backslash): a list is never written outside its folder.
std::string ListFileName(std::string_view url);

// Where a fetched list is decoded to: its path without the extension. A name without one gets
// ".txt" instead, so the decode never writes over the file it reads.
std::string DecodedListPath(std::string_view listPath);

// Decodes a fetched list with the gzip reading (plain text passes through unchanged) into
// DecodedListPath, deletes the fetched file and returns the decoded file's path. A list that does
// not decode leaves no decoded file, which the list reader then does not find.
std::string DecodeFetchedList(const std::string& fetchedPath, const std::stop_token& stop);

// The macros of a job's list: its own InstallPath and InstallUrl, then the common folders.
MacroTable ListMacros(std::string_view installFolder, std::string_view installUrl);

}  // namespace veliro
