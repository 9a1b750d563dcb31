// Extracts every entry of a ZIP archive below a folder, as the install does: the benchmark's
// contender against the usual unzip tool.
//
//   extract_archive <archive> <folder>     (host paths)

#include <cstdio>
#include <exception>
#include <string>

#include "archive/zip_archive.h"
#include "archive/zip_exception.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: extract_archive <archive> <folder>\n");
    return 2;
  }
  const std::string archivePath = host::ToWindowsPath(argv[1]);
  const std::string folder = host::ToWindowsPath(argv[2]);
  try {
    veliro::CZipArchive archive;
    archive.Open(archivePath);
    for (std::uint16_t index = 0; index < archive.GetCount(); ++index) {
      if (!archive.ExtractFile(index, folder)) {
        std::fprintf(stderr, "extract_archive: entry %u failed (%u)\n", index,
                     static_cast<unsigned>(host::GetLastError()));
        return 1;
      }
    }
    archive.Close();
    // The install's one sync for the whole package.
    host::SyncFileSystemOf(folder);
  } catch (const veliro::CZipException& error) {
    std::fprintf(stderr, "extract_archive: %s\n", error.what());
    return 1;
  }
  return 0;
}
