/*
 * The interface between the Veliro launcher and a patch add-on module.
 *
 * For some game codes the client's files live in a store that only the game's own module can read
 * and write. The launcher loads that module from its own folder under the name
 * "VAVezedudoVELIRO.dll" (server type set) or "VAVezedudoQEL.dll" (otherwise); on Linux the file
 * is a shared library (ELF) that keeps the Windows name. The module must export every function
 * declared below, with C linkage and these exact names; a module that lacks one is not used.
 *
 * Conventions
 *   - Results are one-byte booleans: 0 is false, anything else true.
 *   - Strings are UTF-16 (char16_t), NUL-terminated, and owned by the caller; a module copies what
 *     it keeps. Paths are the launcher's Windows paths ("D:\Games\Veliro\bin\client.cfg").
 *   - Times are FILETIME values: 100-nanosecond intervals since 1601-01-01 00:00:00 UTC.
 *   - The launcher calls the module from one thread at a time, between fnInitialize and
 *     fnRelease; the module is unloaded right after fnRelease.
 *
 * What the launcher calls, in order, per patch run:
 *   fnCheckRunProcess()                      -> true when the game client is not running
 *   fnInitialize(installFolder, launcherDataPath, 0)
 *                                            -> true when the store is ready
 *   fnGetFileInfo(path, &info)               -> true with size and time filled when the file is
 *                                               in the store
 *   fnUpdateFileFromSrcFile(target, source)  -> true when the store's file `target` now has the
 *                                               content and last-write time of the plain file
 *                                               `source` (the launcher deletes `source` after)
 *   fnRelease()
 * The other exports must be present; the launcher does not call them today.
 */
#ifndef VELIRO_PATCH_ADDON_MODULE_API_H
#define VELIRO_PATCH_ADDON_MODULE_API_H

#ifdef __cplusplus
#include <cstdint>
using VeliroAddOnChar = char16_t;
extern "C" {
#else
#include <stdint.h>
#include <uchar.h>
typedef char16_t VeliroAddOnChar;
#endif

typedef uint8_t VeliroAddOnBool;

/*
 * File information, a plain struct of 24 bytes with natural alignment:
 *   offset  0  uint64_t size            the file's size in bytes
 *   offset  8  uint64_t lastWriteTime   its last-write time as a FILETIME (UTC)
 *   offset 16  uint32_t attributes      Windows attributes (0x01 read-only, 0x80 normal, ...)
 *   offset 20  uint32_t reserved        0
 */
typedef struct VeliroAddOnFileInfo {
  uint64_t size;
  uint64_t lastWriteTime;
  uint32_t attributes;
  uint32_t reserved;
} VeliroAddOnFileInfo;

/* Called by the launcher. */
typedef VeliroAddOnBool VeliroFnCheckRunProcess(void);
typedef VeliroAddOnBool VeliroFnInitialize(const VeliroAddOnChar* installFolder,
                                           const VeliroAddOnChar* launcherDataPath,
                                           int32_t reserved);
typedef VeliroAddOnBool VeliroFnGetFileInfo(const VeliroAddOnChar* path,
                                            VeliroAddOnFileInfo* info);
typedef VeliroAddOnBool VeliroFnUpdateFileFromSrcFile(const VeliroAddOnChar* targetPath,
                                                      const VeliroAddOnChar* sourcePath);
typedef VeliroAddOnBool VeliroFnRelease(void);

/* Required to be present. */
typedef VeliroAddOnBool VeliroFnSetReLinkEnable(VeliroAddOnBool enable);
typedef VeliroAddOnBool VeliroFnGetModifyTime(const VeliroAddOnChar* path, uint64_t* lastWriteTime);
typedef VeliroAddOnBool VeliroFnGetFileSize(const VeliroAddOnChar* path, uint64_t* size);
/* Replaces the file's content with `size` bytes at `data`; its time becomes the current time. */
typedef VeliroAddOnBool VeliroFnUpdateFile(const VeliroAddOnChar* path, const void* data,
                                           uint64_t size);
/* As fnUpdateFile, with the last-write time given. */
typedef VeliroAddOnBool VeliroFnUpdateFileFromMemFile(const VeliroAddOnChar* path,
                                                      const void* data, uint64_t size,
                                                      uint64_t lastWriteTime);
/* Copies up to `capacity` bytes of the file into `buffer`; `size` receives the file's size. */
typedef VeliroAddOnBool VeliroFnReadFile(const VeliroAddOnChar* path, void* buffer,
                                         uint64_t capacity, uint64_t* size);
typedef VeliroAddOnBool VeliroFnRemoveFile(const VeliroAddOnChar* path);
/* True for a file the store does not keep (the launcher may leave it on disk). */
typedef VeliroAddOnBool VeliroFnIsIgnoreFile(const VeliroAddOnChar* path);

VeliroFnCheckRunProcess fnCheckRunProcess;
VeliroFnInitialize fnInitialize;
VeliroFnGetFileInfo fnGetFileInfo;
VeliroFnUpdateFileFromSrcFile fnUpdateFileFromSrcFile;
VeliroFnRelease fnRelease;
VeliroFnSetReLinkEnable fnSetReLinkEnable;
VeliroFnGetModifyTime fnGetModifyTime;
VeliroFnGetFileSize fnGetFileSize;
VeliroFnUpdateFile fnUpdateFile;
VeliroFnUpdateFileFromMemFile fnUpdateFileFromMemFile;
VeliroFnReadFile fnReadFile;
VeliroFnRemoveFile fnRemoveFile;
VeliroFnIsIgnoreFile fnIsIgnoreFile;

#ifdef __cplusplus
}  /* extern "C" */
#endif

#endif /* VELIRO_PATCH_ADDON_MODULE_API_H */
