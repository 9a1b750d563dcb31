#pragma once
// "createshortcut": a desktop or menu entry for a program or a web address. On this host a
// shortcut is a freedesktop desktop entry written where the link file would be, with ".lnk"
// replaced by ".desktop", so that the desktop and the menus show it.

#include <string>

#include "base/job_context.h"
#include "patch/patch_command.h"

namespace veliro {

// Commands with two string parameters.
class CCommand2Param : public CPatchCommand {
 public:
  CCommand2Param(std::string first, std::string second)
      : m_strParam1(std::move(first)), m_strParam2(std::move(second)) {}

  int GetPath(std::string& path) const override;
  const std::string& FirstParam() const noexcept { return m_strParam1; }
  const std::string& SecondParam() const noexcept { return m_strParam2; }

 protected:
  std::string m_strParam1;
  std::string m_strParam2;
};

class CCommandCreateShortCut : public CCommand2Param {
 public:
  CCommandCreateShortCut(std::string target, std::string linkFile, std::string icon)
      : CCommand2Param(std::move(target), std::move(linkFile)), m_strIcon(std::move(icon)) {}

  int GetType() const override { return CMD_SHORTCUT; }
  std::unique_ptr<CPatchCommand> Clone() const override;
  // Writes (or overwrites) the entry; 1 when it was written, else 0.
  int Execute(const JobContext& context) override;

  const std::string& Target() const noexcept { return m_strParam1; }
  const std::string& LinkFile() const noexcept { return m_strParam2; }
  const std::string& Icon() const noexcept { return m_strIcon; }

 private:
  std::string m_strIcon;
};

// The Windows path of the desktop entry that stands for a link file: ".lnk" (any case) becomes
// ".desktop"; a name without ".lnk" gets ".desktop" added, as the desktop reads no other name.
std::string DesktopEntryPath(std::string_view linkFile);

// The text of the desktop entry for a shortcut. A web address (a target beginning with
// "http://") becomes a link entry; a program starts from its own folder, a Windows program
// through the runner in the launcher's prefix.
std::string DesktopEntryText(std::string_view target, std::string_view linkFile,
                             std::string_view icon);

}  // namespace veliro
