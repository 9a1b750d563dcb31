#pragma once
// Record layouts of the ZIP file format shared by the archive reader and the crash archive writer.

#include <cstdint>

namespace veliro::zip {

inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;    // "PK\3\4"
inline constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;  // "PK\1\2"
inline constexpr std::uint32_t kEndRecordSignature = 0x06054B50;      // "PK\5\6"

inline constexpr std::uint32_t kLocalHeaderSize = 30;
inline constexpr std::uint32_t kCentralHeaderSize = 46;
inline constexpr std::uint32_t kEndRecordSize = 22;
inline constexpr std::uint32_t kMaxCommentLength = 0xFFFF;
// The end record lies within this many bytes of the end of the file.
inline constexpr std::uint32_t kEndRecordSearchSpan = kEndRecordSize + kMaxCommentLength;

// Offset of the CRC-32 in a local header; both sizes follow it.
inline constexpr std::uint32_t kLocalHeaderCrcOffset = 14;

inline constexpr std::uint16_t kFlagEncrypted = 0x0001;
inline constexpr std::uint16_t kFlagMaximumCompression = 0x0002;
inline constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
inline constexpr std::uint16_t kFlagUtf8Name = 0x0800;

inline constexpr std::uint16_t kMethodStored = 0;
inline constexpr std::uint16_t kMethodDeflated = 8;

inline constexpr std::uint16_t kVersion20 = 20;

inline constexpr std::uint32_t kMaxEntries = 0xFFFF;

}  // namespace veliro::zip
