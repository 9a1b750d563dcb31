/*
 * Streams one entry's data out of the archive file, copying stored bytes or inflating raw deflate
 * in 64 KiB input chunks, while counting output and keeping a running CRC-32. Read dispatches to
 * ReadStored or ReadDeflated and checks the running total against the declared size. The first
 * error sticks in error_, after which every Read returns 0; Complete tells whether exactly the
 * whole entry came out.
 */
#include "archive/zip_entry_reader.h"

#include <zlib.h>

#include <algorithm>

#include "archive/zip_format.h"

namespace veliro {
namespace {
constexpr std::size_t kInputChunk = 64 * 1024;
}  // namespace

struct ZipEntryReader::Inflater {
  Inflater() {
    // Raw deflate: a ZIP member has no zlib header or trailer.
    initialised = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
  }
  ~Inflater() {
    if (initialised) inflateEnd(&stream);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  z_stream stream{};
  bool initialised = false;
};

ZipEntryReader::ZipEntryReader(host::File& archive, std::uint64_t dataOffset,
                               std::uint32_t compressedSize, std::uint32_t uncompressedSize,
                               std::uint16_t method)
    : archive_(archive),
      position_(dataOffset),
      compressedLeft_(compressedSize),
      uncompressedSize_(uncompressedSize),
      stored_(method == zip::kMethodStored) {
  if (!stored_) {
    inflater_ = std::make_unique<Inflater>();
    // A failed inflateInit2 is recorded as bad data, so the very first Read already returns 0.
    if (!inflater_->initialised) error_ = ReadError::BadData;
  }
}

ZipEntryReader::~ZipEntryReader() = default;

std::size_t ZipEntryReader::Read(char* buffer, std::size_t size) {
  if (error_ != ReadError::None || size == 0) return 0;
  const std::size_t count = stored_ ? ReadStored(buffer, size) : ReadDeflated(buffer, size);
  if (error_ != ReadError::None) return 0;
  produced_ += count;
  // Output beyond the declared size fails at once: a declared size of 10 that yields 12 bytes ends
  // that Read with 0, and those bytes never reach the CRC.
  if (produced_ > uncompressedSize_) {
    error_ = ReadError::TooLong;
    return 0;
  }
  crc_ = static_cast<std::uint32_t>(
      crc32(crc_, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(count)));
  return count;
}

bool ZipEntryReader::Complete() const noexcept {
  // Stored data must be used up to its last declared byte; deflated data must have hit its end
  // marker, so a cut stream with the right size still fails.
  return error_ == ReadError::None && produced_ == uncompressedSize_ &&
         (stored_ ? compressedLeft_ == 0 : streamEnded_);
}

std::size_t ZipEntryReader::ReadStored(char* buffer, std::size_t size) {
  const std::size_t count = std::min<std::size_t>(size, compressedLeft_);
  if (count == 0) return 0;
  if (!archive_.ReadAt(position_, buffer, count)) {
    error_ = ReadError::ShortArchive;
    return 0;
  }
  position_ += count;
  compressedLeft_ -= static_cast<std::uint32_t>(count);
  return count;
}

bool ZipEntryReader::FillInput() {
  // compressedLeft_ bounds each chunk, so reading stops at the entry's own compressed size.
  const std::size_t count = std::min<std::size_t>(kInputChunk, compressedLeft_);
  input_.resize(count);
  if (!archive_.ReadAt(position_, input_.data(), count)) {
    error_ = ReadError::ShortArchive;
    return false;
  }
  position_ += count;
  compressedLeft_ -= static_cast<std::uint32_t>(count);
  inflater_->stream.next_in = reinterpret_cast<Bytef*>(input_.data());
  inflater_->stream.avail_in = static_cast<uInt>(count);
  return true;
}

std::size_t ZipEntryReader::ReadDeflated(char* buffer, std::size_t size) {
  z_stream& stream = inflater_->stream;
  stream.next_out = reinterpret_cast<Bytef*>(buffer);
  stream.avail_out = static_cast<uInt>(size);
  while (stream.avail_out > 0 && !streamEnded_) {
    if (stream.avail_in == 0) {
      // The compressed data ran out before the deflate stream ended: the entry is cut short.
      if (compressedLeft_ == 0) break;
      if (!FillInput()) return 0;
    }
    const int result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      streamEnded_ = true;
    } else if (result != Z_OK && !(result == Z_BUF_ERROR && stream.avail_in == 0)) {
      error_ = ReadError::BadData;
      return 0;
    }
  }
  // Fewer bytes than requested means the deflate stream ended or the compressed data ran out.
  return size - stream.avail_out;
}

}  // namespace veliro
