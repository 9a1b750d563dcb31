/*
 * Tests loading shared libraries by their Windows path inside a temporary prefix. It covers
 * finding exports and reporting missing ones through the last error, moving and freeing a module,
 * and the error codes for a missing file, a folder, and a file the host cannot load as a library.
 */
#include "platform/module.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/last_error.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class Modules : public ::testing::Test {
 protected:
  Modules() {
    // The module keeps a Windows name, as add-on modules do.
    fs::create_directories(prefix_.Host(R"(C:\Game)"));
    fs::copy_file(VELIRO_TEST_MODULE, prefix_.Host(R"(C:\Game\AddOn.dll)"));
    // The file starts with the "MZ" bytes but is not a library the host can load, which gives the
    // bad-format case.
    veliro::test::TempFolder::WriteHost(prefix_.Host(R"(C:\Game\resSEA.dll)"), "MZ not for us");
  }
  veliro::test::TempPrefix prefix_;
};

TEST_F(Modules, LoadsByWindowsPathAndFindsExports) {
  std::optional<host::Module> module = host::Module::Load(R"(C:\Game\AddOn.dll)");
  ASSERT_TRUE(module) << host::GetLastError();
  EXPECT_EQ(module->HostPath(), fs::absolute(prefix_.Host(R"(C:\Game\AddOn.dll)")));

  auto* answer = module->Function<int(int)>("fnAnswer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(20), 42);

  EXPECT_EQ(module->Symbol("fnInitialize"), nullptr);
  EXPECT_EQ(host::GetLastError(), host::ERROR_PROC_NOT_FOUND);

  host::Module moved = std::move(*module);
  EXPECT_FALSE(module->IsLoaded());
  EXPECT_TRUE(moved.IsLoaded());
  // Once the module is freed, symbol lookups return null instead of reaching into the unloaded
  // library.
  moved.Free();
  EXPECT_EQ(moved.Symbol("fnAnswer"), nullptr);
}

TEST_F(Modules, MissingOrForeignFilesFailWithTheirCodes) {
  EXPECT_FALSE(host::Module::Load(R"(C:\Game\Missing.dll)"));
  EXPECT_EQ(host::GetLastError(), host::ERROR_MOD_NOT_FOUND);
  EXPECT_FALSE(host::Module::Load(R"(C:\Game)"));  // a folder is no module
  EXPECT_EQ(host::GetLastError(), host::ERROR_MOD_NOT_FOUND);
  EXPECT_FALSE(host::Module::Load(R"(C:\Game\resSEA.dll)"));
  EXPECT_EQ(host::GetLastError(), host::ERROR_BAD_EXE_FORMAT);
}

}  // namespace
