/*
 * Converts text between UTF-8, UTF-16 and UTF-16LE bytes, counts and cuts UTF-8 by UTF-16 units,
 * and compares or changes case for ASCII only. All decoding goes through DecodeUtf8 and
 * DecodeUtf16. The strict converters return nullopt at the first ill-formed step. The lossy ones
 * write U+FFFD for each failed step and go on. The unit counts match what the lossy conversion
 * would write, so the sizes of Windows buffers agree with the text.
 */
#include "platform/text.h"

#include <cstdint>

namespace host {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at `pos`. Returns the code point and advances `pos`; on an ill-formed
// sequence returns nullopt and advances by one byte.
std::optional<char32_t> DecodeUtf8(std::string_view s, std::size_t& pos) noexcept {
  // Callers only decode while pos < s.size(), so the lead byte always exists.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  // The lead byte decides the length and its payload bits: 0xC3 (110xxxxx) starts two bytes. A
  // continuation byte (0x80 to 0xBF) or 0xF8 and above as a lead is rejected.
  if ((lead & 0xE0) == 0xC0) {
    length = 2; cp = lead & 0x1F; minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3; cp = lead & 0x0F; minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4; cp = lead & 0x07; minimum = 0x10000;
  } else {
    ++pos;
    return std::nullopt;
  }
  // A sequence cut off by the end of the text is ill-formed.
  if (pos + length > s.size()) {
    ++pos;
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char c = byte(pos + i);
    // Each failure consumes one byte, so decoding resumes at the next one. In E2 28 A1, E2 fails,
    // "(" decodes, then A1 fails, which gives two replacements in lossy output.
    if ((c & 0xC0) != 0x80) {
      ++pos;
      return std::nullopt;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, which is below 0x80), values above 0x10FFFF, and
  // surrogate code points.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return std::nullopt;
  }
  pos += length;
  return cp;
}

// Expects a valid code point, which is all the decoders and kReplacement give. U+00E9 becomes C3
// A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // A surrogate pair. For U+1F600, subtracting 0x10000 leaves 0xF600; the high unit is 0xD800 +
    // 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// Decodes one UTF-16 character at `pos`; nullopt for a lone surrogate (advancing one unit).
std::optional<char32_t> DecodeUtf16(std::u16string_view s, std::size_t& pos) noexcept {
  const char16_t unit = s[pos++];
  if (unit < 0xD800 || unit > 0xDFFF) return unit;
  // A low surrogate first, or a high surrogate at the end, fails. A high surrogate followed by a
  // non-low unit consumes only the high one.
  if (unit >= 0xDC00 || pos >= s.size()) return std::nullopt;
  const char16_t low = s[pos];
  if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
  ++pos;
  return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
}

// Only ASCII letters change, so bytes of UTF-8 sequences pass through untouched.
char LowerAscii(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char UpperAscii(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool IsBlank(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

bool IsValidUtf8(std::string_view text) noexcept {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (!DecodeUtf8(text, pos)) return false;
  }
  return true;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // The UTF-16 unit count never exceeds the UTF-8 byte count, so this one reservation is enough.
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto cp = DecodeUtf8(utf8, pos);
    if (!cp) return std::nullopt;
    AppendUtf16(out, *cp);
  }
  return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  std::size_t pos = 0;
  while (pos < utf16.size()) {
    const auto cp = DecodeUtf16(utf16, pos);
    if (!cp) return std::nullopt;
    AppendUtf8(out, *cp);
  }
  return out;
}

std::u16string Utf8ToUtf16Lossy(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) AppendUtf16(out, DecodeUtf8(utf8, pos).value_or(kReplacement));
  return out;
}

std::string Utf16ToUtf8Lossy(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  std::size_t pos = 0;
  while (pos < utf16.size()) AppendUtf8(out, DecodeUtf16(utf16, pos).value_or(kReplacement));
  return out;
}

// Reads each pair low byte first. An odd final byte is dropped.
std::u16string Utf16LeBytesToString(std::string_view bytes) {
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return out;
}

// Writes each unit low byte first. No byte order mark or terminator is added; callers append
// those.
std::string StringToUtf16LeBytes(std::u16string_view text) {
  std::string out(text.size() * 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    out[2 * i] = static_cast<char>(text[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return out;
}

std::size_t Utf16Length(std::string_view utf8) noexcept {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto cp = DecodeUtf8(utf8, pos);
    // An ill-formed byte counts as one unit, matching the U+FFFD that Utf8ToUtf16Lossy would write
    // for it.
    units += (cp && *cp >= 0x10000) ? 2 : 1;
  }
  return units;
}

// Cuts only between decoded steps, so a character or a surrogate pair is never split. "a😀" with
// maxUnits 2 gives "a", because the emoji needs two units after the one already used.
std::string_view CutToUtf16Units(std::string_view utf8, std::size_t maxUnits) noexcept {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t next = pos;
    const auto cp = DecodeUtf8(utf8, next);
    const std::size_t width = (cp && *cp >= 0x10000) ? 2 : 1;
    if (units + width > maxUnits) break;
    units += width;
    pos = next;
  }
  return utf8.substr(0, pos);
}

// Leaves one unit for the terminating zero. A capacity of 0 or 1 gives empty text.
std::string_view FitToBuffer(std::string_view utf8, std::size_t capacity) noexcept {
  if (capacity == 0) return {};
  return CutToUtf16Units(utf8, capacity - 1);
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

// Lengths are compared first. Bytes outside ASCII must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) noexcept {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Strips ASCII whitespace from both ends. Text made only of blanks becomes empty.
std::string_view TrimWhitespace(std::string_view text) noexcept {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace host
