#pragma once
// The one-line description of the machine that a fault log carries, and the version values of a
// program file. Every probe only reads; each one that fails gives its own error text and never
// keeps the others from running.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veliro {

// "%s^%s^%s^%s^%s^%s": processor, operating system, display adapter, DirectX, Internet Explorer,
// memory.
std::string GetSystemInformation();

std::string GetCpuInformation();
std::string GetOsInformation();
std::string GetVgaInformation();
std::string GetDirectXInformation();
std::string GetIeInformation();
std::string GetRamInformation();

// A value of the version resource of a program file ("ProductVersion", "FileVersion", ...); empty
// when the file has none, the value is missing or `name` is not one of the twelve standard names.
std::string GetFileVersionString(std::string_view windowsPath, std::string_view name);

// The pieces the probes are made of, open to tests with the host's inputs replaced.
namespace system_information {

inline constexpr const char* kCpuError = "Error is CPU Information!!";
inline constexpr const char* kOsError = "Error is OS Information!!";
inline constexpr const char* kVgaError = "Error is VGA Information!!";
inline constexpr const char* kDirectXError = "Error is DirectX Information!!";
inline constexpr const char* kIeError = "Error is Internet Explorer Information!!";

// The processor text of a /proc/cpuinfo: its first "model name" with blanks trimmed; nullopt when
// there is none.
std::optional<std::string> CpuNameFromCpuInfo(std::string_view cpuInfo);

// "<PRETTY_NAME of os-release> (<sysname> <release> <machine>)"; without an os-release name just
// the part in brackets, without its brackets.
std::string OsText(std::string_view osRelease, std::string_view sysname, std::string_view release,
                   std::string_view machine);

// The version of Windows the DirectX name depends on; absent on hosts that are not Windows.
struct NtVersion {
  unsigned major = 0;
  unsigned minor = 0;
};
// "DirectX <name>" for a registry "Version" value such as "4.09.00.0904".
std::string DirectXText(std::string_view version, std::optional<NtVersion> nt);

// "%ldGB" of a total physical memory in bytes, rounded the launcher's way.
std::string RamText(std::uint64_t totalBytes);

// The first display adapter among the PCI devices below `pciDevicesFolder` (a host folder laid
// out like /sys/bus/pci/devices), named from the first readable pci.ids of `idFiles`.
std::optional<std::string> DisplayAdapterName(const std::string& pciDevicesFolder,
                                              std::initializer_list<const char*> idFiles);

}  // namespace system_information

}  // namespace veliro
