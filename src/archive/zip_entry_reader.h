#pragma once
// Streams the uncompressed data of one stored or deflated entry out of an open archive file,
// keeping its running CRC-32.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace veliro {

class ZipEntryReader {
 public:
  enum class ReadError { None, ShortArchive, BadData, TooLong };

  // Reads `compressedSize` bytes from `dataOffset` of `archive`, decoding them with `method`
  // (stored or deflated; the caller has refused every other method).
  ZipEntryReader(host::File& archive, std::uint64_t dataOffset, std::uint32_t compressedSize,
                 std::uint32_t uncompressedSize, std::uint16_t method);
  ZipEntryReader(const ZipEntryReader&) = delete;
  ZipEntryReader& operator=(const ZipEntryReader&) = delete;
  ~ZipEntryReader();

  // Fills up to `size` bytes; returns the count (0 at the end of the data). A short archive,
  // undecodable data or more data than the header announced set error() and return 0.
  std::size_t Read(char* buffer, std::size_t size);

  ReadError error() const noexcept { return error_; }
  // True when the data ended exactly at the announced uncompressed size.
  bool Complete() const noexcept;
  std::uint32_t Crc32() const noexcept { return crc_; }

 private:
  std::size_t ReadStored(char* buffer, std::size_t size);
  std::size_t ReadDeflated(char* buffer, std::size_t size);
  bool FillInput();

  struct Inflater;

  host::File& archive_;
  std::uint64_t position_;
  std::uint32_t compressedLeft_;
  std::uint32_t uncompressedSize_;
  std::uint64_t produced_ = 0;
  std::uint32_t crc_ = 0;
  bool stored_;
  bool streamEnded_ = false;
  ReadError error_ = ReadError::None;
  std::vector<char> input_;
  std::unique_ptr<Inflater> inflater_;
};

}  // namespace veliro
