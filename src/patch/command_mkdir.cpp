#include "patch/command_mkdir.h"

#include <algorithm>

#include "patch/reg_path.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace veliro {

namespace {

int CreateRegistryKey(std::string_view afterPrefix) {
  const auto rootEnd = afterPrefix.find_first_of("\\/");
  const std::string_view rootName = afterPrefix.substr(0, rootEnd);
  host::RegistryRoot root;
  if (host::EqualsIgnoreCase(rootName, "HKLM")) {
    root = host::RegistryRoot::LocalMachine;
  } else if (host::EqualsIgnoreCase(rootName, "HKCU")) {
    root = host::RegistryRoot::CurrentUser;
  } else {
    return 0;
  }
  std::string keyPath(rootEnd == std::string_view::npos ? std::string_view()
                                                        : afterPrefix.substr(rootEnd + 1));
  std::replace(keyPath.begin(), keyPath.end(), '/', '\\');
  host::RegistryKey key;
  return host::RegistryKey::Create(root, keyPath, key) == host::ERROR_SUCCESS ? 1 : 0;
}

}  // namespace

std::unique_ptr<CPatchCommand> CCommandMkDir::Clone() const {
  return std::make_unique<CCommandMkDir>(*this);
}

int CCommandMkDir::Execute(const JobContext& /*context*/) {
  if (HasRegPathPrefix(m_strPath)) {
    return CreateRegistryKey(std::string_view(m_strPath).substr(kRegPathPrefix.size()));
  }
  host::CreateDirectory(m_strPath);
  return 1;
}

int CCommandMkDir::GetPath(std::string& path) const {
  path = m_strPath;
  return 1;
}

}  // namespace veliro
