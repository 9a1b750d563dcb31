#pragma once
// The text of one INI file as lines, for lookups and for edits that leave every line they do not
// touch byte for byte as it was: comments, order, blank lines, other sections, the encoding (UTF-8,
// UTF-8 with byte-order mark, UTF-16LE with byte-order mark) and the line-end style.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class IniDocument {
 public:
  // Reads file bytes; a UTF-16LE byte-order mark selects UTF-16LE, anything else is taken as UTF-8.
  // An empty text is a new file: UTF-8 with CR LF line ends, as Windows writes them.
  static IniDocument Parse(std::string_view fileBytes);

  // The trimmed value of the first `key` in the first `section` (both without regard to case);
  // surrounding quotes are left to the caller. A line without "=" is a key with an empty value.
  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;

  // Sets a value, creating the section at the end and the key after the section's last line when
  // they are missing. Returns true when the text changed.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  bool RemoveKey(std::string_view section, std::string_view key);
  bool RemoveSection(std::string_view section);

  // The file bytes in the document's encoding.
  std::string Serialize() const;

 private:
  enum class Encoding { Utf8, Utf8WithBom, Utf16Le };
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n" or "" for a last line without one
  };
  // Lines [header, end) of a section: its header line and the lines up to the next header.
  struct SectionRange {
    std::size_t header;
    std::size_t end;
  };

  std::optional<SectionRange> FindSection(std::string_view section) const;
  std::optional<std::size_t> FindKey(const SectionRange& range, std::string_view key) const;
  // Inserts a new line before `index`, ending the line before it first when it has no line end.
  void InsertLine(std::size_t index, std::string text);

  Encoding encoding_ = Encoding::Utf8;
  std::string newline_ = "\r\n";
  std::vector<Line> lines_;
};

}  // namespace host
