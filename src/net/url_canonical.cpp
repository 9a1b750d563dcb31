/*
 * Rewrites a URL before it is requested, or returns nullopt when it is rejected. Whitespace and
 * the fragment are dropped, and the scheme and authority are checked and copied unchanged. The
 * path and query are then percent-encoded by AppendEncoded, with existing %XX escapes kept as they
 * are.
 */
#include "net/url_canonical.h"

#include <algorithm>
#include <cctype>

#include "platform/text.h"

namespace veliro::net {
namespace {

bool IsHexDigit(char c) noexcept { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Characters that may stand for themselves in a path or query (RFC 3986 unreserved and
// sub-delimiters, ":", "@", "/", and "?" after the path).
bool IsAllowed(char c) noexcept {
  if (std::isalnum(static_cast<unsigned char>(c)) != 0) return true;
  constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@/?";
  return kAllowed.find(c) != std::string_view::npos;
}

void AppendEncoded(std::string& out, std::string_view text, bool isPath) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (isPath && c == '\\') c = '/';
    // Only the '%' is appended here; the two hex digits then pass as alphanumerics. A lone "%4"
    // has its '%' turned into "%25".
    if (c == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2])) {
      out += c;
    } else if (c != '%' && IsAllowed(c) && !(isPath && c == '?')) {
      out += c;
    } else {
      // Each byte becomes two uppercase hex digits: a space gives "%20", and UTF-8 "é" (0xC3 0xA9)
      // gives "%C3%A9".
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
}

}  // namespace

std::optional<std::string> CanonicalizeUrl(std::string_view url) {
  url = host::TrimWhitespace(url);
  url = url.substr(0, url.find('#'));
  const auto schemeEnd = url.find("://");
  // The scheme must be non-empty and hold only letters, digits, '+', '-' or '.', so "://h" is
  // rejected.
  if (schemeEnd == std::string_view::npos || schemeEnd == 0) return std::nullopt;
  for (const char c : url.substr(0, schemeEnd))
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '+' && c != '-' && c != '.')
      return std::nullopt;

  const auto authorityStart = schemeEnd + 3;
  // std::min turns npos into the end of the string for a URL with no path or query.
  const auto authorityEnd = std::min(url.find_first_of("/\\?", authorityStart), url.size());
  const std::string_view authority = url.substr(authorityStart, authorityEnd - authorityStart);
  if (authority.empty()) return std::nullopt;
  // The host is never encoded, so spaces, control bytes and non-ASCII bytes there reject the URL.
  for (const char c : authority)
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F) return std::nullopt;

  const std::string_view rest = url.substr(authorityEnd);
  const auto queryStart = std::min(rest.find('?'), rest.size());
  std::string out(url.substr(0, authorityEnd));
  AppendEncoded(out, rest.substr(0, queryStart), /*isPath=*/true);
  AppendEncoded(out, rest.substr(queryStart), /*isPath=*/false);
  return out;
}

}  // namespace veliro::net
