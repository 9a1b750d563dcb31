/*
 * Generates the text of a Windows batch script that swaps in a launcher's downloaded files and
 * restarts it, and writes that text to disk. BuildUpdateBatch produces the script; UpdateSpareName
 * names the file each old file is renamed to, and FolderPart gives the folder the script copies
 * into. The script copies the files in order, retrying on copy errors, starts the program, and
 * then deletes the spare files, the download folder and itself.
 */
#include "app/update_batch.h"

#include <cstdio>

#include "platform/files.h"

namespace veliro {

std::string UpdateSpareName(std::uint64_t timeValue, std::size_t index) {
  // 48 bytes hold "~", the longest 64-bit time value, a long index and ".tmp", so snprintf never
  // cuts the name short.
  char name[48];
  // %03zu pads only to a minimum width: time 5 and index 7 give "~5007.tmp", while index 1234
  // gives "~51234.tmp".
  std::snprintf(name, sizeof name, "~%llu%03zu.tmp", static_cast<unsigned long long>(timeValue), index);
  return name;
}

std::string_view FolderPart(std::string_view path) {
  // Either separator counts, so "C:\a/b.exe" yields "C:\a/".
  const std::size_t last = path.find_last_of("\\/");
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

std::string BuildUpdateBatch(const UpdateBatchInput& input) {
  std::string text = "@echo off\r\ntitle Launcher Updater\r\nset RETRY=120\r\n";
  text += ":COPY\r\n";
  for (std::size_t i = 0; i < input.files.size(); ++i) {
    const std::string& file = input.files[i];
    text += "set FILE=" + file + "\r\n";
    // The file is a bare name, so this is the folder of tempDir itself, with its trailing
    // separator.
    text += "set TEMP=" + std::string(FolderPart(input.tempDir + file)) + "\r\n";
    text += "set TARGET=" + std::string(FolderPart(input.targetDir + file)) + "\r\n";
    text += "if not exist \"%TEMP%%FILE%\" goto FAIL\r\n";
    text += "if exist \"%TEMP%%FILE%\" ren %TARGET%%FILE% " + UpdateSpareName(input.timeValue, i) + "\r\n";
    text += "xcopy /Y \"%TEMP%%FILE%\" \"%TARGET%\"\r\n";
    text += "if not \"%ERRORLEVEL%\" == \"0\" goto ERROR\r\n";
  }
  text += ":SUCCESS\r\nstart \"\" \"" + input.programPath + "\" " + input.arguments + "\r\ngoto QUIT\r\n";
  // RETRY starts at 120, so with the one-second wait a failing copy ends in FAIL after about two
  // minutes; each retry starts again at the first file.
  text += ":ERROR\r\nset /a RETRY=RETRY-1\r\nif \"%RETRY%\" == \"0\" goto FAIL\r\ntimeout /t 1 /NOBREAK > nul\r\n"
          "goto COPY\r\n";
  text += ":FAIL\r\necho Failed in update.\r\ngoto QUIT\r\n";
  text += ":QUIT\r\nset TEMP=" + input.tempDir + "\r\nset TARGET=" + input.targetDir + "\r\nset BATCH=\"" +
          input.batchPath + "\"\r\n";
  // The loops repeat until the spare files, the download folder and the script itself are really
  // gone.
  text += ":DELETE\r\ndel /f /s /q %TARGET%*.tmp\r\nfor /r %%a in (%TARGET%*.tmp) do (\r\nif exist %%a goto DELETE\r\n"
          ")\r\nrmdir \"%TEMP%\" /s /q\r\nif exist \"%TEMP%\" goto DELETE\r\ndel /f /s /q %BATCH%\r\n"
          "if exist %BATCH% goto DELETE\r\n";
  return text;
}

BOOL WriteUpdateBatchFile(std::string_view path, std::string_view text) {
  auto file = host::File::Open(path, host::File::Mode::CreateAlways);
  // TRUE only when the open succeeded and Write reported success.
  return file && file->Write(text) ? TRUE : FALSE;
}

}  // namespace veliro
