#pragma once
// Writes a new ZIP archive of whole files, each deflated at the highest level: the crash report's
// archive of the dump and the log copy.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/win_types.h"

namespace veliro {

class CZipWriter {
 public:
  CZipWriter() = default;
  CZipWriter(const CZipWriter&) = delete;
  CZipWriter& operator=(const CZipWriter&) = delete;

  // Creates (or truncates) the archive file. FALSE with the last error set when it cannot.
  BOOL Create(std::string_view archivePath);
  // Adds the file at `filePath` (a Windows path) as the member `memberName`, a relative name with
  // "/" separators. FALSE when the file cannot be read (a missing file adds nothing) or the
  // archive cannot be written; after a write failure the archive is unusable.
  BOOL AddFile(std::string_view filePath, std::string_view memberName);
  // Writes the central directory and the end record and closes the file.
  BOOL Finish();

 private:
  struct Member {
    std::string name;
    std::uint16_t versionMadeBy = 0;
    std::uint16_t flags = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localHeaderOffset = 0;
  };

  bool WriteCompressedData(host::File& input, Member& member);

  host::File m_file;
  std::vector<Member> m_members;
};

// The member name of a file below `folder`: its path relative to the folder with "/" separators.
// A file outside the folder keeps its own file name only.
std::string ZipMemberName(std::string_view filePath, std::string_view folder);

}  // namespace veliro
