// The exports of the sample add-on module over its SampleStore.

#include <algorithm>
#include <cstring>
#include <string>

#include "patch/addon_module_api.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "sample_store.h"

// extern "C" keeps the export names unmangled, and default visibility exports them even when the
// build hides symbols by default.
#define VELIRO_ADDON_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using veliro::sample::SampleStore;

// One store serves every export: fnInitialize opens it, fnRelease closes it, and the file calls in
// between use whatever it holds.
SampleStore g_store;

// A null pointer and text that is not valid UTF-16 both become the empty string.
std::string Utf8(const VeliroAddOnChar* text) {
  if (text == nullptr) return {};
  return host::Utf16ToUtf8(std::u16string_view(text)).value_or(std::string());
}

VeliroAddOnBool Result(bool value) {
  return value ? 1 : 0;
}

}  // namespace

VELIRO_ADDON_EXPORT VeliroAddOnBool fnCheckRunProcess(void) {
  // Answers true only when the client in the default folder is not running.
  return Result(!g_store.ClientRunning(SampleStore::DefaultFolder()));
}

VELIRO_ADDON_EXPORT VeliroAddOnBool fnInitialize(const VeliroAddOnChar* installFolder,
                                                 const VeliroAddOnChar* /*launcherDataPath*/,
                                                 int32_t /*reserved*/) {
  // The launcher may have moved its drives since the module was last used.
  host::DriveTable::Instance().Reload();
  // The install folder comes from the caller, while the store's folder is always DefaultFolder.
  return Result(g_store.Open(Utf8(installFolder), SampleStore::DefaultFolder()));
}

VELIRO_ADDON_EXPORT VeliroAddOnBool fnRelease(void) {
  g_store.Close();
  return 1;
}

VELIRO_ADDON_EXPORT VeliroAddOnBool fnSetReLinkEnable(VeliroAddOnBool /*enable*/) {
  // The flag is ignored, and the call always reports success.
  return 1;
}

VELIRO_ADDON_EXPORT VeliroAddOnBool fnGetFileInfo(const VeliroAddOnChar* path,
                                                  VeliroAddOnFileInfo* info) {
  const auto stored = g_store.Info(Utf8(path));
  // A null info fails even for a file that is stored.
  if (!stored || info == nullptr) return 0;
  *info =
      VeliroAddOnFileInfo{stored->size, stored->lastWrite.ticks, host::FILE_ATTRIBUTE_NORMAL, 0};
  return 1;
}

VELIRO_ADDON_EXPORT VeliroAddOnBool fnGetModifyTime(const VeliroAddOnChar* path,
                                                    uint64_t* lastWriteTime) {
  const auto stored = g_store.Info(Utf8(path));
  if (!stored || lastWriteTime == nullptr) return 0;
  *lastWriteTime = stored->lastWrite.ticks;
  return 1;
}

VELIRO_ADDON_EXPORT VeliroAddOnBool fnGetFileSize(const VeliroAddOnChar* path, uint64_t* size) {
  const auto stored = g_store.Info(Utf8(path));
  if (!stored || size == nullptr) return 0;
  *size = stored->size;
  return 1;
}

VELIRO_ADDON_EXPORT VeliroAddOnBool fnUpdateFileFromSrcFile(const VeliroAddOnChar* targetPath,
                                                            const VeliroAddOnChar* sourcePath) {
  return Result(g_store.ReplaceFromFile(Utf8(targetPath), Utf8(sourcePath)));
}

VELIRO_ADDON_EXPORT VeliroAddOnBool fnUpdateFileFromMemFile(const VeliroAddOnChar* path,
                                                            const void* data, uint64_t size,
                                                            uint64_t lastWriteTime) {
  // Null data is accepted only with size 0, which stores an empty file.
  if (data == nullptr && size != 0) return 0;
  const std::string_view content(static_cast<const char*>(data), static_cast<std::size_t>(size));
  return Result(g_store.ReplaceFromMemory(Utf8(path), content, FILETIME{lastWriteTime}));
}

VELIRO_ADDON_EXPORT VeliroAddOnBool fnUpdateFile(const VeliroAddOnChar* path, const void* data,
                                                 uint64_t size) {
  // Stamps the content with the current time.
  return fnUpdateFileFromMemFile(path, data, size, host::CurrentFileTime().ticks);
}

VELIRO_ADDON_EXPORT VeliroAddOnBool fnReadFile(const VeliroAddOnChar* path, void* buffer,
                                               uint64_t capacity, uint64_t* size) {
  const auto content = g_store.Read(Utf8(path));
  if (!content || size == nullptr) return 0;
  *size = content->size();
  // With a null buffer the call only reports the size. Otherwise it copies at most capacity bytes,
  // while size still gives the full length, so a caller can see that its buffer was too short.
  if (buffer != nullptr) {
    std::memcpy(buffer, content->data(), std::min<std::size_t>(content->size(), capacity));
  }
  return 1;
}

VELIRO_ADDON_EXPORT VeliroAddOnBool fnRemoveFile(const VeliroAddOnChar* path) {
  return Result(g_store.Remove(Utf8(path)));
}

#ifndef VELIRO_SAMPLE_ADDON_WITHOUT_IS_IGNORE_FILE
// No file is ever reported as ignored; defining VELIRO_SAMPLE_ADDON_WITHOUT_IS_IGNORE_FILE drops
// this export from the module.
VELIRO_ADDON_EXPORT VeliroAddOnBool fnIsIgnoreFile(const VeliroAddOnChar* /*path*/) {
  return 0;
}
#endif
