/*
 * Describes the host machine from Linux sources and the launcher's registry. Each public probe
 * reads its own source and passes the text to a pure helper in system_information, or gives its
 * own error text when the source fails. GetSystemInformation joins the six results with '^'.
 * GetFileVersionString reads one standard value from a program file's version resource.
 */
#include "diag/system_information.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/ui_language.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/version_info.h"

namespace veliro {
namespace system_information {
namespace {

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  return host::ReadWholeHostFile(path.string());
}

// Calls onLine with each line minus its '\n' (a '\r' stays for Trim to drop), and a true return
// stops the walk. A last line without '\n' is still visited, a trailing '\n' adds no empty line,
// and empty text makes no call.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine&& onLine) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (onLine(text.substr(0, end))) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

// Reads only the leading decimal digits: "0904" gives 904, "12a" gives 12, and empty or non-digit
// text gives 0.
unsigned ToNumber(std::string_view digits) {
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// The name of a vendor, or of a device of that vendor, in a pci.ids file.
std::optional<std::string> PciName(std::string_view ids, std::string_view vendor, std::string_view device) {
  // Vendor lines start in column 0 with four id characters, and device lines start with one tab.
  // Two-tab lines are skipped, ids compare exactly with case, and the next vendor line after the
  // match ends the search. The result is "<vendor> <device>", or the vendor alone when its device
  // is not listed.
  bool inVendor = false;
  std::optional<std::string> vendorName;
  std::optional<std::string> deviceName;
  ForEachLine(ids, [&](std::string_view line) {
    if (line.empty() || line.front() == '#') return false;
    if (line.front() != '\t') {
      if (inVendor) return true;  // the vendor's devices are over
      inVendor = line.size() > 6 && line.substr(0, 4) == vendor;
      if (inVendor) vendorName = std::string(Trim(line.substr(4)));
      return false;
    }
    if (inVendor && line.size() > 7 && line[1] != '\t' && line.substr(1, 4) == device) {
      deviceName = std::string(Trim(line.substr(5)));
      return true;
    }
    return false;
  });
  if (!vendorName) return std::nullopt;
  return deviceName ? *vendorName + " " + *deviceName : *vendorName;
}

}  // namespace

std::optional<std::string> CpuNameFromCpuInfo(std::string_view cpuInfo) {
  std::optional<std::string> name;
  ForEachLine(cpuInfo, [&](std::string_view line) {
    const std::size_t colon = line.find(':');
    // The key is trimmed, so "model name<tab>: X" matches, and the first such line wins.
    if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "model name") return false;
    name = std::string(Trim(line.substr(colon + 1)));
    return true;
  });
  return name;
}

std::string OsText(std::string_view osRelease, std::string_view sysname, std::string_view release,
                   std::string_view machine) {
  std::string kernel = std::string(sysname) + " " + std::string(release) + " " + std::string(machine);
  std::string pretty;
  ForEachLine(osRelease, [&](std::string_view line) {
    if (line.substr(0, 12) != "PRETTY_NAME=") return false;
    std::string_view value = Trim(line.substr(12));
    // Quotes go only when both ends hold the same quote. PRETTY_NAME="Example OS" with Linux, R
    // and x86_64 gives "Example OS (Linux R x86_64)"; an empty or missing name leaves only the
    // kernel part.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    pretty = std::string(value);
    return true;
  });
  return pretty.empty() ? kernel : pretty + " (" + kernel + ")";
}

std::string DirectXText(std::string_view version, std::optional<NtVersion> nt) {
  // "4.09.00.0904": the numbers after the first, second and third dot decide the name.
  std::array<std::string_view, 4> parts{};
  std::size_t count = 0;
  while (count < parts.size()) {
    const std::size_t dot = version.find('.');
    parts[count++] = version.substr(0, dot);
    if (dot == std::string_view::npos) break;
    version.remove_prefix(dot + 1);
  }
  // "4.09.00.0904" splits into 4, 09, 00 and 0904, giving major 9, minor 0 and build 904; with no
  // NtVersion that reads "DirectX 9.0c". Missing parts read as 0.
  const unsigned major = ToNumber(parts[1]);
  const unsigned minor = ToNumber(parts[2]);
  const unsigned build = ToNumber(parts[3]);
  // The Windows version changes the result only for build 904 of major 9 and build 5515 of major
  // 10.
  const bool windows7 = nt && nt->major == 6 && nt->minor == 1;
  const bool vista = nt && nt->major == 6 && nt->minor == 0;
  const char* name = "";
  switch (major) {
    case 0: name = build == 18000 || build == 18005 ? "10.1" : build == 18107 ? "11.1" : "10.0"; break;
    case 1: name = "11.0"; break;
    case 2: name = "1.0"; break;
    case 3: name = "2.0/2.0a"; break;
    case 4: name = "3.0/3.0a"; break;
    case 5: name = minor == 1 ? "5.2" : "5.0"; break;
    case 6: name = minor == 2 ? "6.1" : minor == 3 ? "6.1a" : "6.0"; break;
    case 7: name = build == 448 ? "7.0" : "7.0a"; break;
    case 8: name = minor == 0 ? "8.0" : minor == 1 ? "8.1" : "8.2"; break;
    case 9:
      if (build == 900) name = "9.0";
      else if (build == 901) name = "9.0a";
      else if (build == 902) name = "9.0b";
      else if (build == 904) name = windows7 ? "11.0" : vista ? "10.0" : "9.0c";
      else name = "9.0c";
      break;
    case 10: name = build == 5515 && windows7 ? "11.0" : "10.0"; break;
    default: break;
  }
  return std::string("DirectX ") + name;
}

std::string RamText(std::uint64_t totalBytes) {
  // Prints the whole gigabytes after rounding to hundredths. For example, 8,589,934,592 bytes
  // divide to 8.192, round to 819 hundredths and print as "8GB".
  const double gigabytes = static_cast<double>(totalBytes) / 1024000.0 / 1024.0;
  const long hundredths = static_cast<long>(gigabytes * 100.0 + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ldGB", hundredths / 100);
  return text;
}

std::optional<std::string> DisplayAdapterName(const std::string& pciDevicesFolder,
                                              std::initializer_list<const char*> idFiles) {
  std::error_code error;
  std::vector<std::filesystem::path> devices;
  // A folder that cannot be listed leaves no devices, so the result is nullopt.
  for (const auto& entry : std::filesystem::directory_iterator(pciDevicesFolder, error)) {
    devices.push_back(entry.path());
  }
  std::sort(devices.begin(), devices.end());  // "device 0" is the first by bus address
  for (const auto& device : devices) {
    const auto deviceClass = ReadWholeFile(device / "class");
    // Class 0x03: display controllers (VGA, XGA, 3D).
    if (!deviceClass || Trim(*deviceClass).substr(0, 4) != "0x03") continue;
    const auto vendor = ReadWholeFile(device / "vendor");
    const auto model = ReadWholeFile(device / "device");
    if (!vendor || !model) continue;
    // Ids read like "0x1234", and the text after the 'x' is kept. Without an 'x', find gives npos,
    // whose successor 0 keeps the whole text.
    const std::string vendorId(Trim(*vendor).substr(Trim(*vendor).find('x') + 1));
    const std::string deviceId(Trim(*model).substr(Trim(*model).find('x') + 1));
    // Only the first readable ids file is searched. If it lacks the vendor, the generic name
    // follows without trying the other files.
    for (const char* idFile : idFiles) {
      if (const auto ids = ReadWholeFile(idFile)) {
        if (auto name = PciName(*ids, vendorId, deviceId)) return name;
        break;
      }
    }
    // Only the first display device is reported, named or not.
    return "PCI display adapter " + vendorId + ":" + deviceId;
  }
  return std::nullopt;
}

}  // namespace system_information

namespace si = system_information;

std::string GetCpuInformation() {
  // An unreadable source gives an empty text; a source without the name the error text.
  const auto cpuInfo = si::ReadWholeFile("/proc/cpuinfo");
  if (!cpuInfo) return {};
  return si::CpuNameFromCpuInfo(*cpuInfo).value_or(si::kCpuError);
}

std::string GetOsInformation() {
  utsname names{};
  // Without uname the kernel part is unknown, so the probe gives its error text. Missing
  // os-release files only drop the pretty name.
  if (::uname(&names) != 0) return si::kOsError;
  auto osRelease = si::ReadWholeFile("/etc/os-release");
  if (!osRelease) osRelease = si::ReadWholeFile("/usr/lib/os-release");
  return si::OsText(osRelease.value_or(""), names.sysname, names.release, names.machine);
}

std::string GetVgaInformation() {
  return si::DisplayAdapterName("/sys/bus/pci/devices", {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"})
      .value_or(si::kVgaError);
}

namespace {

// A REG_SZ value of HKEY_LOCAL_MACHINE as the launcher's registry holds it.
std::optional<std::string> LocalMachineString(std::string_view key, std::string_view name) {
  host::RegistryKey opened;
  if (host::RegistryKey::Open(host::RegistryRoot::LocalMachine, key, opened) != host::ERROR_SUCCESS) return std::nullopt;
  std::string value;
  // Gives nullopt when either the key or the value cannot be read.
  if (opened.QueryString(name, 260 * 2, value) != host::ERROR_SUCCESS) return std::nullopt;
  return value;
}

}  // namespace

std::string GetDirectXInformation() {
  const auto version = LocalMachineString("SOFTWARE\\Microsoft\\DirectX", "Version");
  if (!version || version->empty()) return si::kDirectXError;
  // The host is no Windows: no Windows version picks the newer names.
  return si::DirectXText(*version, std::nullopt);
}

std::string GetIeInformation() {
  // A missing value gives the error text, but an empty one is returned as it is.
  return LocalMachineString("SOFTWARE\\Microsoft\\Internet Explorer", "Version").value_or(si::kIeError);
}

std::string GetRamInformation() {
  struct sysinfo memory {};
  // A failed query reports "0GB", not an error text.
  if (::sysinfo(&memory) != 0) return si::RamText(0);
  return si::RamText(static_cast<std::uint64_t>(memory.totalram) * memory.mem_unit);
}

std::string GetSystemInformation() {
  // The probes may run in any order, but their texts always join in this order.
  return GetCpuInformation() + "^" + GetOsInformation() + "^" + GetVgaInformation() + "^" +
         GetDirectXInformation() + "^" + GetIeInformation() + "^" + GetRamInformation();
}

std::string GetFileVersionString(std::string_view windowsPath, std::string_view name) {
  static constexpr std::array<std::string_view, 12> kNames{
      "CompanyName",  "FileDescription", "FileVersion", "InternalName", "LegalCopyright", "OriginalFileName",
      "ProductName",  "ProductVersion",  "Comments",    "LegalTrademarks", "PrivateBuild", "SpecialBuild"};
  // The name is checked first, exactly and with case, so an unknown name returns empty without
  // opening the file.
  if (std::find(kNames.begin(), kNames.end(), name) == kNames.end()) return {};
  const auto info = host::VersionInfo::ReadFromFile(windowsPath);
  if (!info) return {};
  // SUBLANG_DEFAULT in the high bits, as the user's default language carries it.
  const auto userLanguage = static_cast<std::uint16_t>(UserDefaultUiPrimaryLanguage() | (1 << 10));
  // A missing translation for that language, or a missing value, gives an empty text.
  const auto translation = info->ChooseTranslation(userLanguage);
  if (!translation) return {};
  return info->StringValue(*translation, name).value_or("");
}

}  // namespace veliro
