#include "patch/run_condition.h"

#include <optional>

#include "patch/argument_reader.h"
#include "patch/reg_path.h"
#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace veliro {

namespace {

// The registry reads values into a buffer of this many bytes; a longer value does not match.
constexpr std::size_t kValueCapacityBytes = 256;

// The six-character prefix is stripped only after it is checked. A plain file path therefore
// yields nullopt rather than being misread as a root.
std::optional<RegPath> ParseConditionPath(const std::string& path) {
  if (!HasRegPathPrefix(path)) return std::nullopt;
  return ParseRegPath(std::string_view(path).substr(kRegPathPrefix.size()));
}

}  // namespace

bool CFileExist::Holds() const {
  const auto path = ParseConditionPath(m_strPath);
  if (!path) return false;
  host::RegistryKey key;
  // The key is opened only to test that it exists. The parsed value name is never read.
  return host::RegistryKey::Open(path->root, path->subKey, key) == host::ERROR_SUCCESS;
}

bool CRegExist::Holds() const {
  // The type is checked before any registry access, so the unknown-type word 0 fails without
  // opening anything.
  if (m_dwType != host::REG_SZ && m_dwType != host::REG_DWORD) return false;
  const auto path = ParseConditionPath(m_strPath);
  if (!path) return false;
  host::RegistryKey key;
  if (host::RegistryKey::Open(path->root, path->subKey, key) != host::ERROR_SUCCESS) return false;
  if (m_dwType == host::REG_SZ) {
    std::string text;
    if (key.QueryString(path->valueName, kValueCapacityBytes, text) != host::ERROR_SUCCESS) {
      return false;
    }
    return host::EqualsIgnoreCase(text, m_strExpected);
  }
  host::RegistryValue value;
  if (key.QueryValue(path->valueName, value) != host::ERROR_SUCCESS) return false;
  // The stored type must also be REG_DWORD, so a REG_SZ value "1" never matches an expected DWORD
  // 1.
  return value.type == host::REG_DWORD && value.number == ReadPlainDecimal(m_strExpected);
}

}  // namespace veliro
