#pragma once
// The conditions of "run /test:...": whether a registry key exists ("exist") or a registry value
// holds an expected value ("regeq"), either possibly negated with "!".

#include <string>

#include "platform/win_types.h"

namespace veliro {

class COption {
 public:
  explicit COption(bool negate) : m_bNegate(negate) {}
  virtual ~COption() = default;

  // The condition's result with the negation applied.
  bool Test() const { return Holds() != m_bNegate; }
  bool IsNegated() const noexcept { return m_bNegate; }

 protected:
  virtual bool Holds() const = 0;

 private:
  bool m_bNegate;
};

// "exist(reg://HKLM/Software/Key/Value)": the key (the value name is ignored) can be opened.
// An argument that is not a "reg://" path never holds; no file is looked at.
class CFileExist : public COption {
 public:
  CFileExist(std::string path, bool negate) : COption(negate), m_strPath(std::move(path)) {}
  const std::string& Path() const noexcept { return m_strPath; }

 protected:
  bool Holds() const override;

 private:
  std::string m_strPath;
};

// "regeq(reg://HKLM/Software/Key/Value,REG_DWORD,1)": the value exists with the expected content,
// text compared without regard to case, numbers by the lists' decimal reading ("01" is 1). Any
// type but REG_SZ and REG_DWORD never holds, nor does a value of more than 256 bytes.
class CRegExist : public COption {
 public:
  // `type` is REG_SZ, REG_DWORD or 0 for a type word the launcher does not know.
  CRegExist(std::string regPath, DWORD type, std::string expected, bool negate)
      : COption(negate),
        m_strPath(std::move(regPath)),
        m_dwType(type),
        m_strExpected(std::move(expected)) {}
  const std::string& Path() const noexcept { return m_strPath; }
  DWORD ValueType() const noexcept { return m_dwType; }
  const std::string& Expected() const noexcept { return m_strExpected; }

 protected:
  bool Holds() const override;

 private:
  std::string m_strPath;
  DWORD m_dwType;
  std::string m_strExpected;
};

}  // namespace veliro
