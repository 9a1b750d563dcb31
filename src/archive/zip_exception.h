#pragma once
// The error that the archive reader throws: what went wrong and with which archive.

#include <stdexcept>
#include <string>

namespace veliro {

class CZipException : public std::runtime_error {
 public:
  enum Cause {
    ZIP_BAD_ARCHIVE,         // a header or signature does not match, or a read came back short
    ZIP_BAD_CRC,             // the extracted data does not match its checksum
    ZIP_CDIR_NOT_FOUND,      // no end-of-central-directory record near the end of the file
    ZIP_UNSUPPORTED_METHOD,  // neither stored nor deflated
    ZIP_UNSAFE_NAME,         // the entry's name would land outside the destination folder
    ZIP_FILE_ERROR,          // the archive or an output file could not be opened, written or moved
  };

  // Keeps the thread's last error as it is, so a file error still names its system cause.
  CZipException(Cause cause, std::string archivePath);

  static const char* CauseText(Cause cause) noexcept;

  Cause m_iCause;
  std::string m_szFileName;
};

}  // namespace veliro
