/*
 * Holds one registry root in memory as a map from lowercased key paths to keys, and converts it to
 * and from its text form. Parse checks the format line and then rebuilds keys and values line by
 * line; Serialize writes the format line, a title comment, then every key in map order with its
 * values. Keys are only made through Create, which also makes each missing parent, so every prefix
 * of a stored path is itself a key. The empty path is the root: the constructor adds it and
 * RemoveTree keeps it. Subtree queries depend on the map's sorted order of lowercased paths.
 */
#include "platform/registry_store.h"

#include <charconv>
#include <cstdio>

#include "platform/text.h"

namespace host {
namespace {

constexpr std::string_view kFormatLine = "VeliroRegistry 1";

// Empty components are dropped, so leading, doubled and trailing backslashes add nothing: "\A\\B\"
// gives A and B.
std::vector<std::string_view> PathComponents(std::string_view path) {
  std::vector<std::string_view> components;
  while (!path.empty()) {
    const auto separator = path.find('\\');
    const auto component = path.substr(0, separator);
    if (!component.empty()) components.push_back(component);
    path.remove_prefix(separator == std::string_view::npos ? path.size() : separator + 1);
  }
  return components;
}

// Gives the map key: components lowercased and rejoined with single backslashes, so
// "SOFTWARE\\Veliro\" and "software\veliro" meet; the empty path gives "", the root.
std::string LowerPath(std::string_view path) {
  std::string lower;
  for (const auto component : PathComponents(path)) {
    if (!lower.empty()) lower += '\\';
    lower += AsciiLower(component);
  }
  return lower;
}

// --- Text escapes ------------------------------------------------------------------------------

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Control bytes without a named escape, and DEL, become \x with two lowercase hex digits;
        // bytes from 0x80 up pass through, so UTF-8 text stays readable. The buffer holds
        // backslash, x, two digits and NUL.
        if (byte < 0x20 || byte == 0x7F) {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", byte);
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::optional<unsigned> HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

std::optional<char> HexByte(std::string_view two) {
  // Exactly two hex digits are needed; "4f" gives 0x4F, while "4" or "4g" fail.
  if (two.size() < 2) return std::nullopt;
  const auto high = HexDigit(two[0]);
  const auto low = HexDigit(two[1]);
  if (!high || !low) return std::nullopt;
  return static_cast<char>((*high << 4) | *low);
}

// Undoes Escape on `text` up to `terminator` (or the end when it is '\0'); advances `text` past
// the terminator. nullopt for an unknown escape or a missing terminator.
std::optional<std::string> Unescape(std::string_view& text, char terminator) {
  std::string out;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (terminator != '\0' && c == terminator) break;
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash at the very end has nothing to escape.
    if (++i >= text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        const auto byte = HexByte(text.substr(i + 1));
        if (!byte) return std::nullopt;
        out += *byte;
        // Skips the two digits; with "\x41" this leaves i on "1", and the loop's ++i moves past
        // it.
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  if (terminator != '\0') {
    // With a terminator, reaching the end without it fails; otherwise i steps over it so the
    // caller's view starts just after the closing quote.
    if (i >= text.size()) return std::nullopt;
    ++i;
  }
  text.remove_prefix(i);
  return out;
}

std::optional<std::string> Quoted(std::string_view& text) {
  if (!text.starts_with('"')) return std::nullopt;
  text.remove_prefix(1);
  return Unescape(text, '"');
}

bool Consume(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// --- Values ------------------------------------------------------------------------------------

std::string FormatData(const RegistryValue& value) {
  switch (value.type) {
    case REG_SZ:
      return "\"" + Escape(value.text) + "\"";
    case REG_EXPAND_SZ:
      return "str(2):\"" + Escape(value.text) + "\"";
    case REG_DWORD: {
      char hex[16];
      // Always eight lowercase digits, the exact width ParseData accepts: 255 gives
      // "dword:000000ff".
      std::snprintf(hex, sizeof hex, "dword:%08x", static_cast<unsigned>(value.number));
      return hex;
    }
    default: {
      // Other types: type number in decimal, then comma-separated byte pairs, e.g. type 3 with
      // bytes 01 AB gives "hex(3):01,ab"; no bytes gives "hex(3):" alone.
      std::string out = "hex(" + std::to_string(value.type) + "):";
      for (std::size_t i = 0; i < value.bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%s%02x", i == 0 ? "" : ",",
                      static_cast<unsigned char>(value.bytes[i]));
        out += hex;
      }
      return out;
    }
  }
}

std::optional<RegistryValue> ParseData(std::string_view text) {
  RegistryValue value;
  // The "str(2):" prefix marks REG_EXPAND_SZ, a bare quote REG_SZ; any text after the closing
  // quote is rejected.
  const bool expandable = Consume(text, "str(2):");
  if (expandable || text.starts_with('"')) {
    value.type = expandable ? REG_EXPAND_SZ : REG_SZ;
    auto quoted = Quoted(text);
    if (!quoted || !text.empty()) return std::nullopt;
    value.text = std::move(*quoted);
    return value;
  }
  if (Consume(text, "dword:")) {
    // Exactly eight characters, all of them consumed as hex digits.
    if (text.size() != 8) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + 8, value.number, 16);
    if (error != std::errc() || end != text.data() + 8) return std::nullopt;
    value.type = REG_DWORD;
    return value;
  }
  if (Consume(text, "hex(")) {
    const auto close = text.find("):");
    if (close == std::string_view::npos) return std::nullopt;
    // The type is read in decimal up to "):"; types 1, 2 and 4 are refused, so each value has a
    // single spelling.
    const auto [end, error] = std::from_chars(text.data(), text.data() + close, value.type, 10);
    if (error != std::errc() || end != text.data() + close) return std::nullopt;
    if (value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_DWORD) {
      return std::nullopt;  // those have their own notation
    }
    text.remove_prefix(close + 2);
    while (!text.empty()) {
      // Every byte after the first must follow a comma: "01,ab" reads two bytes, "01ab" fails.
      if (!value.bytes.empty() && !Consume(text, ",")) return std::nullopt;
      const auto byte = HexByte(text);
      if (!byte) return std::nullopt;
      value.bytes += *byte;
      text.remove_prefix(2);
    }
    return value;
  }
  return std::nullopt;
}

}  // namespace

RegistryStore::RegistryStore() { keys_.emplace(std::string(), Key{}); }

const RegistryStore::Key* RegistryStore::Find(std::string_view path) const {
  const auto it = keys_.find(LowerPath(path));
  return it == keys_.end() ? nullptr : &it->second;
}

RegistryStore::Key* RegistryStore::Find(std::string_view path) {
  const auto it = keys_.find(LowerPath(path));
  return it == keys_.end() ? nullptr : &it->second;
}

RegistryStore::Key& RegistryStore::Create(std::string_view path) {
  // Walks down from the root; a new key's stored path is its parent's stored path plus the
  // component as given. With "Software" present, Create("SOFTWARE\Veliro") stores
  // "Software\Veliro".
  Key* key = &keys_.at(std::string());
  std::string lower;
  for (const auto component : PathComponents(path)) {
    if (!lower.empty()) lower += '\\';
    lower += AsciiLower(component);
    const auto [it, inserted] = keys_.try_emplace(lower);
    if (inserted) {
      it->second.path = key->path.empty() ? std::string(component)
                                          : key->path + "\\" + std::string(component);
    }
    key = &it->second;
  }
  return *key;
}

RegistryStore::KeyMap::const_iterator RegistryStore::SubtreeBegin(
    const std::string& lowerPath) const {
  // "" sorts before every other string, so the root is the map's first entry and is skipped.
  if (lowerPath.empty()) return std::next(keys_.begin());  // the root sorts first
  // For "a\b" this starts at "a\b\"; a sibling such as "a\bc" sorts after "a\b]" and falls
  // outside.
  return keys_.lower_bound(lowerPath + "\\");
}

RegistryStore::KeyMap::const_iterator RegistryStore::SubtreeEnd(
    const std::string& lowerPath) const {
  if (lowerPath.empty()) return keys_.end();
  // Paths below `lowerPath` share the prefix "lowerPath\", and "]" is the character after "\".
  return keys_.lower_bound(lowerPath + "]");
}

bool RegistryStore::HasSubKeys(std::string_view path) const {
  const auto lower = LowerPath(path);
  return SubtreeBegin(lower) != SubtreeEnd(lower);
}

std::vector<std::string> RegistryStore::SubKeyNames(std::string_view path) const {
  const auto lower = LowerPath(path);
  // Skips the parent path and its separator. Under "software", "software\veliro" leaves "veliro"
  // and is listed, while "software\veliro\game" leaves a backslash and is skipped as deeper.
  const std::size_t skip = lower.empty() ? 0 : lower.size() + 1;
  std::vector<std::string> names;
  for (auto it = SubtreeBegin(lower); it != SubtreeEnd(lower); ++it) {
    const std::string_view rest = std::string_view(it->first).substr(skip);
    if (rest.find('\\') == std::string_view::npos) {
      // The name is cut from the end of the stored path, so it keeps the case of its first
      // creation.
      names.push_back(it->second.path.substr(it->second.path.size() - rest.size()));
    }
  }
  return names;
}

void RegistryStore::RemoveTree(std::string_view path) {
  const auto lower = LowerPath(path);
  keys_.erase(SubtreeBegin(lower), SubtreeEnd(lower));
  // Descendants go first; the root itself stays and only loses its values.
  if (lower.empty()) {
    keys_.at(lower).values.clear();
  } else {
    keys_.erase(lower);
  }
}

// Linear, case-insensitive scan; the first match wins.
const RegistryStore::NamedValue* RegistryStore::FindValue(const Key& key, std::string_view name) {
  for (const auto& value : key.values) {
    if (EqualsIgnoreCase(value.name, name)) return &value;
  }
  return nullptr;
}

RegistryStore::NamedValue* RegistryStore::FindValue(Key& key, std::string_view name) {
  for (auto& value : key.values) {
    if (EqualsIgnoreCase(value.name, name)) return &value;
  }
  return nullptr;
}

std::optional<RegistryStore> RegistryStore::Parse(std::string_view text) {
  RegistryStore store;
  // Empty text is an empty store; any other text must open with the format line.
  if (text.empty()) return store;
  Key* current = nullptr;
  bool first = true;
  while (!text.empty()) {
    const auto lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    // CRLF line ends are accepted.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (first) {
      if (line != kFormatLine) return std::nullopt;
      first = false;
      continue;
    }
    // Blank lines and ";" lines, including the title line Serialize writes, are skipped.
    if (TrimWhitespace(line).empty() || line.starts_with(';')) continue;
    if (line.starts_with('[')) {
      if (!line.ends_with(']')) return std::nullopt;
      std::string_view inner = line.substr(1, line.size() - 2);
      const auto path = Unescape(inner, '\0');
      if (!path) return std::nullopt;
      // Create makes parents too, so a child listed before its parent still loads, and a repeated
      // header reopens the same key.
      current = &store.Create(*path);
      continue;
    }
    // A value line before any key header is an error.
    if (current == nullptr) return std::nullopt;
    std::string name;
    if (!Consume(line, "@")) {
      auto quoted = Quoted(line);
      // A quoted empty name is refused; the default value is only spelled "@", as Serialize writes
      // it.
      if (!quoted || quoted->empty()) return std::nullopt;
      name = std::move(*quoted);
    }
    if (!Consume(line, "=")) return std::nullopt;
    auto value = ParseData(line);
    if (!value) return std::nullopt;
    // A name repeated within one key takes the later line's value.
    if (auto* existing = FindValue(*current, name)) {
      existing->value = std::move(*value);
    } else {
      current->values.push_back({std::move(name), std::move(*value)});
    }
  }
  return store;
}

std::string RegistryStore::Serialize(std::string_view title) const {
  std::string out(kFormatLine);
  out += "\n; ";
  out += title;
  out += '\n';
  for (const auto& [lower, key] : keys_) {
    // The root is written only when it has values; every other key is written even when empty, so
    // it survives a reload.
    if (lower.empty() && key.values.empty()) continue;
    out += "\n[" + Escape(key.path) + "]\n";
    for (const auto& [name, value] : key.values) {
      out += name.empty() ? std::string("@") : "\"" + Escape(name) + "\"";
      out += '=';
      out += FormatData(value);
      out += '\n';
    }
  }
  return out;
}

}  // namespace host
