/*
 * Writes the content a patch server test serves and builds the list lines that describe it.
 * GzipMember compresses with zlib into one gzip member. PatchSite stores members below its root at
 * the list path plus ".gz" and returns their "gz" lines, while FileLine and PathLine build the
 * other lines without touching disk. Every line ends in CRLF. Time and ListTime give one moment
 * both as a SYSTEMTIME and as list text.
 */
#include "support/patch_content.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace veliro::test {
namespace {

// Missing parent folders are created first and any existing file is truncated; a failed open or
// write leaves the stream failed, which becomes an exception.
void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Empty options add nothing, so a line gets no trailing space before its CRLF.
std::string WithOptions(std::string line, std::string_view options) {
  if (!options.empty()) line += " " + std::string(options);
  return line + "\r\n";
}

}  // namespace

std::string GzipMember(std::string_view content) {
  z_stream stream{};
  // A window bits value of 15 + 16 makes zlib wrap the deflate data in a gzip header and trailer
  // instead of a zlib wrapper.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // The single Z_FINISH call below can end the stream only if all output fits, so the buffer is
  // sized from deflateBound; it is cut to total_out afterwards.
  std::string out(deflateBound(&stream, static_cast<uLong>(content.size())) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.resize(stream.total_out);
  return out;
}

// Converting to a file time and back lets the system time code fill the fields not set here; if
// the conversion fails, the fields come back as given.
SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME time;
  time.wYear = static_cast<std::uint16_t>(year);
  time.wMonth = static_cast<std::uint16_t>(month);
  time.wDay = static_cast<std::uint16_t>(day);
  time.wHour = static_cast<std::uint16_t>(hour);
  time.wMinute = static_cast<std::uint16_t>(minute);
  time.wSecond = static_cast<std::uint16_t>(second);
  if (const auto fileTime = FileTimeFromSystemTime(time)) return SystemTimeFromFileTime(*fileTime);
  return time;
}

std::string ListTime(int year, int month, int day, int hour, int minute, int second) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return text;
}

std::filesystem::path PatchSite::MemberPath(std::string_view listPath) const {
  std::string relative(listPath);
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  // Example: "Data\Maps\a.pak" becomes root/Data/Maps/a.pak.gz.
  return root_ / (relative + ".gz");
}

std::string PatchSite::Gz(std::string_view listPath, std::string_view content,
                          std::string_view time, std::string_view options) const {
  const std::string member = GzipMember(content);
  WriteBytes(MemberPath(listPath), member);
  // Say 3 content bytes compress to 23: the line is "gz <time> 3 23 Data\a.txt /tg", the content
  // size first and the member size second.
  return WithOptions("gz " + std::string(time) + " " + std::to_string(content.size()) + " " +
                         std::to_string(member.size()) + " " + std::string(listPath),
                     options);
}

std::string PatchSite::GzWithMember(std::string_view listPath, std::string_view content,
                                    std::string_view member, std::string_view time) const {
  WriteBytes(MemberPath(listPath), member);
  // The announced size comes from content but the compressed size from the stored member, so a
  // corrupt member is announced as if it were good.
  return WithOptions("gz " + std::string(time) + " " + std::to_string(content.size()) + " " +
                         std::to_string(member.size()) + " " + std::string(listPath),
                     {});
}

void PatchSite::WriteList(std::string_view name, std::string_view lines, bool compressed) const {
  WriteBytes(root_ / std::string(name), compressed ? GzipMember(lines) : std::string(lines));
}

std::string FileLine(std::string_view listPath, std::uint64_t size, std::string_view time,
                     std::string_view options) {
  return WithOptions("file " + std::string(time) + " " + std::to_string(size) + " " +
                         std::string(listPath),
                     options);
}

std::string PathLine(std::string_view verb, std::string_view listPath) {
  return std::string(verb) + " " + std::string(listPath) + "\r\n";
}

std::string PatchRouteConfigIni(std::string_view baseUrl, std::string_view gameCode,
                                std::string_view patchInfoUrl) {
  const std::string base(baseUrl);
  return "[BaseUI]\r\nUI_URL=" + base + "/page.html\r\n"
         "[Registry]\r\nRootCategory=0\r\nRegistryPath=Zantor\\Veliro\r\n"
         "RegistryInstallPath=InstallPath\r\nRegistryExecutePath=Execute\r\n"
         "RegistryGameCode=" + std::string(gameCode) + "\r\n"
         "[Install]\r\nInstallPath=C:\\Zantor\\Veliro\r\n"
         "[Patch]\r\nPatchDataRootURL=" + base + "/patch\r\nPatchInfo=" + std::string(patchInfoUrl) +
         "\r\n[ETC]\r\nGameName=Veliro\r\n";
}

}  // namespace veliro::test
