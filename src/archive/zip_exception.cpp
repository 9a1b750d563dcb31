/*
 * Builds the archive reader's exception, whose message joins a fixed phrase for the cause with the
 * archive path, e.g. "Crc check failed : <path>".
 */
#include "archive/zip_exception.h"

#include <utility>

namespace veliro {

CZipException::CZipException(Cause cause, std::string archivePath)
    : std::runtime_error(std::string(CauseText(cause)) + " : " + archivePath),
      m_iCause(cause),
      m_szFileName(std::move(archivePath)) {}

const char* CZipException::CauseText(Cause cause) noexcept {
  switch (cause) {
    case ZIP_BAD_ARCHIVE:
      return "Damaged zip archive";
    case ZIP_BAD_CRC:
      return "Crc check failed";
    case ZIP_CDIR_NOT_FOUND:
      return "Central directory not found";
    case ZIP_UNSUPPORTED_METHOD:
      return "Unsupported compression method";
    case ZIP_UNSAFE_NAME:
      return "Entry name leaves the destination folder";
    case ZIP_FILE_ERROR:
      return "File error";
  }
  // An integer cast to Cause that matches no enumerator falls through the switch to this generic
  // text.
  return "Zip error";
}

}  // namespace veliro
