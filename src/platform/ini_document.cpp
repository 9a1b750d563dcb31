/*
 * Keeps an INI file as lines, each with its text and its own line end, so Serialize rebuilds every
 * untouched line byte for byte. Parse records and strips the byte-order mark, splits the text on
 * LF and takes the first line end it meets as the style for added lines. FindSection gives the
 * line range of the first matching header and FindKey searches only inside it; Value, Set and both
 * removals start from these two lookups. Any edit shifts the line indices that an earlier lookup
 * returned.
 */
#include "platform/ini_document.h"

#include <algorithm>

#include "platform/text.h"

namespace host {
namespace {

// Takes the text after '[' up to the first ']', or to the line end when there is none, and trims
// it: "[ Main ]" and "[Main" both give "Main".
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimWhitespace(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  return TrimWhitespace(line.substr(0, line.find(']')));
}

bool IsComment(std::string_view line) {
  line = TrimWhitespace(line);
  return !line.empty() && line.front() == ';';
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

// Comments and headers are never key lines. "W = 8" gives key "W" and value "8". "W" gives an
// empty value. "=8" has an empty key and is rejected, so such a line is never found or edited.
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  if (IsComment(line) || SectionName(line)) return std::nullopt;
  const auto equals = line.find('=');
  KeyLine parsed{TrimWhitespace(line.substr(0, equals)), {}};
  if (equals != std::string_view::npos) parsed.value = TrimWhitespace(line.substr(equals + 1));
  if (parsed.key.empty()) return std::nullopt;
  return parsed;
}

bool IsBlankLine(std::string_view line) { return TrimWhitespace(line).empty(); }

}  // namespace

IniDocument IniDocument::Parse(std::string_view fileBytes) {
  IniDocument doc;
  std::string text;
  if (fileBytes.starts_with(kUtf16LeBom)) {
    doc.encoding_ = Encoding::Utf16Le;
    text = Utf16ToUtf8Lossy(Utf16LeBytesToString(fileBytes.substr(kUtf16LeBom.size())));
  } else if (fileBytes.starts_with(kUtf8Bom)) {
    doc.encoding_ = Encoding::Utf8WithBom;
    text = fileBytes.substr(kUtf8Bom.size());
  } else {
    text = fileBytes;
  }

  std::string_view rest = text;
  bool styleKnown = false;
  // A trailing LF ends the loop without adding an empty line, and a last line without LF keeps an
  // empty end. So "a\r\nb" becomes {"a","\r\n"},{"b",""} and serializes back to the same bytes.
  while (!rest.empty()) {
    const auto lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
    Line entry;
    if (lf != std::string_view::npos) {
      entry.end = "\n";
      if (line.ends_with('\r')) {
        line.remove_suffix(1);
        entry.end = "\r\n";
      }
      if (!styleKnown) {
        doc.newline_ = entry.end;  // the first line end sets the style of lines we add
        styleKnown = true;
      }
    }
    entry.text = line;
    doc.lines_.push_back(std::move(entry));
  }
  // Empty input gives no lines, so newline_ keeps its CR LF default.
  return doc;
}

std::optional<IniDocument::SectionRange> IniDocument::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionName(lines_[i].text);
    if (!name || !EqualsIgnoreCase(*name, section)) continue;
    // The range runs to the next header or the end of the file; a later duplicate section is never
    // read or edited.
    std::size_t end = i + 1;
    while (end < lines_.size() && !SectionName(lines_[end].text)) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> IniDocument::FindKey(const SectionRange& range,
                                                std::string_view key) const {
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    const auto parsed = ParseKeyLine(lines_[i].text);
    if (parsed && EqualsIgnoreCase(parsed->key, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string_view> IniDocument::Value(std::string_view section,
                                                   std::string_view key) const {
  const auto range = FindSection(section);
  if (!range) return std::nullopt;
  const auto index = FindKey(*range, key);
  if (!index) return std::nullopt;
  return ParseKeyLine(lines_[*index].text)->value;
}

void IniDocument::InsertLine(std::size_t index, std::string text) {
  // Without this, a key added after a last line that lacks a line end would join it: "x=1"
  // followed by "y=2" would serialize as "x=1y=2".
  if (index > 0 && lines_[index - 1].end.empty()) lines_[index - 1].end = newline_;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index),
                Line{std::move(text), newline_});
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  const auto range = FindSection(section);
  if (!range) {
    InsertLine(lines_.size(), "[" + std::string(section) + "]");
    InsertLine(lines_.size(), std::string(key) + "=" + std::string(value));
    return true;
  }
  if (const auto index = FindKey(*range, key)) {
    // The key keeps the spelling it has in the file.
    std::string line = std::string(ParseKeyLine(lines_[*index].text)->key) + "=" + std::string(value);
    // The rebuilt line drops any spaces around "=", so setting "W = 8" to "8" gives "W=8" and
    // still counts as a change.
    if (line == lines_[*index].text) return false;
    lines_[*index].text = std::move(line);
    return true;
  }
  // After the section's last non-blank line, so the blank lines that part it from the next stay.
  std::size_t insertAt = range->end;
  while (insertAt > range->header + 1 && IsBlankLine(lines_[insertAt - 1].text)) --insertAt;
  InsertLine(insertAt, std::string(key) + "=" + std::string(value));
  return true;
}

bool IniDocument::RemoveKey(std::string_view section, std::string_view key) {
  const auto range = FindSection(section);
  if (!range) return false;
  const auto index = FindKey(*range, key);
  if (!index) return false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*index));
  return true;
}

bool IniDocument::RemoveSection(std::string_view section) {
  const auto range = FindSection(section);
  if (!range) return false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
               lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
  return true;
}

std::string IniDocument::Serialize() const {
  std::string text;
  for (const auto& line : lines_) {
    text += line.text;
    text += line.end;
  }
  switch (encoding_) {
    case Encoding::Utf16Le:
      return std::string(kUtf16LeBom) + StringToUtf16LeBytes(Utf8ToUtf16Lossy(text));
    case Encoding::Utf8WithBom:
      return std::string(kUtf8Bom) + text;
    case Encoding::Utf8:
      break;
  }
  return text;
}

}  // namespace host
