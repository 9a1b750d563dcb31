#pragma once
// A client install folder in a fresh prefix, with helpers to place files of a given size and time
// and to build gzip data.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "patch/macro_table.h"
#include "patch/system_time.h"
#include "support/patch_content.h"
#include "support/temp_folder.h"

namespace veliro::test {

class PatchFixture : public ::testing::Test {
 protected:
  PatchFixture();
  ~PatchFixture() override;

  // "C:\Games\Veliro\<relative>".
  std::string InstallPath(std::string_view relative) const;
  // Writes a file below the install folder with the given content and last-write time.
  std::string PlaceFile(std::string_view relative, std::string_view content,
                        const SYSTEMTIME& lastWrite);
  std::string ReadFile(std::string_view windowsPath) const;
  // Names in a folder, for checking that nothing was left behind.
  std::vector<std::string> NamesIn(std::string_view windowsFolder) const;

  TempPrefix prefix_;
  MacroTable macros_;
  const std::string installFolder_ = "C:\\Games\\Veliro";
};


}  // namespace veliro::test
