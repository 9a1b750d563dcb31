/*
 * Lays out a PE32 image by hand: headers padded to the file alignment, a code section that returns
 * at once, an optional resource section and any overlay bytes after the image. BuildPeProgram
 * computes every offset and RVA first, because the resource section's data entries hold RVAs and
 * so must know where the section will be mapped. BuildResourceSection also works in two passes. It
 * first gives each directory, data entry, name string and blob an offset, then writes them in that
 * same order, padding to reach each offset.
 */
#include "tools/pe_builder.h"

#include <map>
#include <utility>

#include "platform/byte_reader.h"
#include "platform/text.h"

namespace veliro::tools {
namespace {

// Raw data in the file starts on 0x200 boundaries and sections in memory start on 0x1000
// boundaries; every size and offset below goes through AlignUp with one of them.
constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAlignment = 0x1000;
constexpr std::uint32_t kImageBase = 0x400000;
constexpr std::uint32_t kPeHeaderOffset = 0x40;
constexpr std::uint16_t kMachineI386 = 0x014C;
constexpr std::uint16_t kOptionalHeaderSize = 224;
// Executable image, 32-bit machine, no relocations.
constexpr std::uint16_t kImageCharacteristics = 0x0103;
constexpr std::uint16_t kSubsystemWindowsGui = 2;
constexpr std::uint32_t kCodeSectionFlags = 0x60000020;      // code, execute, read
constexpr std::uint32_t kResourceSectionFlags = 0x40000040;  // initialised data, read
using host::pe::kHighBit;

// Rounds up to a multiple: AlignUp(0x201, 0x200) is (0x201 + 0x1FF) / 0x200 * 0x200 = 0x400, while
// 0 stays 0 and 0x200 stays 0x200.
std::uint32_t AlignUp(std::uint64_t value, std::uint32_t alignment) {
  return static_cast<std::uint32_t>((value + alignment - 1) / alignment * alignment);
}

// Only grows the string; when it is already at or past size, nothing changes.
void PadTo(std::string& out, std::size_t size, char fill = '\0') {
  if (out.size() < size) out.append(size - out.size(), fill);
}

void AppendSectionHeader(std::string& out, const char (&name)[9], std::uint32_t virtualSize,
                         std::uint32_t virtualAddress, std::uint32_t rawSize,
                         std::uint32_t rawOffset, std::uint32_t characteristics) {
  // The name array has a ninth byte for its terminator, but only the first 8 bytes are written, so
  // each header is 40 bytes in all.
  out.append(name, 8);
  host::AppendU32(out, virtualSize);
  host::AppendU32(out, virtualAddress);
  host::AppendU32(out, rawSize);
  host::AppendU32(out, rawOffset);
  host::AppendU32(out, 0);  // relocations
  host::AppendU32(out, 0);  // line numbers
  host::AppendU16(out, 0);
  host::AppendU16(out, 0);
  host::AppendU32(out, characteristics);
}

using LanguageMap = std::map<std::uint16_t, const std::string*>;
using NameMap = std::map<host::ResourceKey, LanguageMap>;
using TypeMap = std::map<host::ResourceKey, NameMap>;

}  // namespace

std::string BuildResourceSection(const std::vector<PeResource>& resources,
                                 std::uint32_t sectionRva) {
  // Directories list named entries first, then numbered ones, each in ascending order; std::map
  // with ResourceKey's ordering gives exactly that.
  TypeMap types;
  for (const PeResource& resource : resources) {
    // Nests each resource under its type, name and language. A second resource with the same three
    // keys replaces the first in the tree, though both still get a data entry and a blob below.
    types[resource.type][resource.name][resource.language] = &resource.data;
  }

  // First pass: where every directory, data entry, name and blob goes.
  const auto directorySize = [](std::size_t entries) {
    // 16 bytes of directory header plus one 8-byte entry per child.
    return static_cast<std::uint32_t>(16 + 8 * entries);
  };
  // Offsets count from 0 at the section start. With one named and one numbered type holding one
  // resource each, the root ends at 32, the name directories at 80, the language directories at
  // 128 and the 16-byte data entries at 160.
  std::uint32_t size = directorySize(types.size());
  std::map<const NameMap*, std::uint32_t> nameDirectories;
  std::map<const LanguageMap*, std::uint32_t> languageDirectories;
  for (const auto& [type, names] : types) {
    nameDirectories[&names] = size;
    size += directorySize(names.size());
  }
  for (const auto& [type, names] : types) {
    for (const auto& [name, languages] : names) {
      languageDirectories[&languages] = size;
      size += directorySize(languages.size());
    }
  }
  std::map<const std::string*, std::uint32_t> dataEntries;
  for (const PeResource& resource : resources) {
    dataEntries[&resource.data] = size;
    size += 16;
  }
  std::map<std::u16string, std::uint32_t> nameStrings;
  std::vector<std::u16string> namesInPlace;
  const auto placeName = [&](const host::ResourceKey& key) {
    // Each distinct name is placed once, as a 16-bit count followed by its UTF-16 characters, so a
    // 10-character name takes 22 bytes.
    if (!key.IsNumber() && !nameStrings.count(key.name())) {
      nameStrings[key.name()] = size;
      namesInPlace.push_back(key.name());
      size += static_cast<std::uint32_t>(2 + 2 * key.name().size());
    }
  };
  for (const auto& [type, names] : types) {
    placeName(type);
    for (const auto& [name, languages] : names) placeName(name);
  }
  std::map<const std::string*, std::uint32_t> blobs;
  for (const PeResource& resource : resources) {
    // Every blob starts on an 8-byte boundary: after name strings that end at 182, the first blob
    // goes to 184.
    size = AlignUp(size, 8);
    blobs[&resource.data] = size;
    size += static_cast<std::uint32_t>(resource.data.size());
  }

  // Second pass: write them.
  std::string out;
  const auto keyField = [&](const host::ResourceKey& key) {
    // A named key refers to its string by offset with the high bit set; a number is used as it
    // stands.
    return key.IsNumber() ? std::uint32_t{key.number()} : (kHighBit | nameStrings.at(key.name()));
  };
  const auto appendDirectory = [&](std::size_t named, std::size_t numbered) {
    host::AppendU32(out, 0);  // characteristics
    host::AppendU32(out, 0);  // time stamp
    host::AppendU32(out, 0);  // version
    host::AppendU16(out, static_cast<std::uint16_t>(named));
    host::AppendU16(out, static_cast<std::uint16_t>(numbered));
  };
  const auto countNamed = [](const auto& map) {
    std::size_t named = 0;
    for (const auto& [key, value] : map) named += key.IsNumber() ? 0 : 1;
    return named;
  };

  appendDirectory(countNamed(types), types.size() - countNamed(types));
  for (const auto& [type, names] : types) {
    host::AppendU32(out, keyField(type));
    // The high bit marks the offset as pointing to another directory rather than a data entry.
    host::AppendU32(out, kHighBit | nameDirectories.at(&names));
  }
  for (const auto& [type, names] : types) {
    appendDirectory(countNamed(names), names.size() - countNamed(names));
    for (const auto& [name, languages] : names) {
      host::AppendU32(out, keyField(name));
      host::AppendU32(out, kHighBit | languageDirectories.at(&languages));
    }
  }
  for (const auto& [type, names] : types) {
    for (const auto& [name, languages] : names) {
      appendDirectory(0, languages.size());
      for (const auto& [language, data] : languages) {
        host::AppendU32(out, language);
        // Language entries point at data entries without the high bit, which ends the tree at a
        // leaf.
        host::AppendU32(out, dataEntries.at(data));
      }
    }
  }
  for (const PeResource& resource : resources) {
    // Data entries hold RVAs, not section offsets, which is why the caller must pass the address
    // where the section will be mapped.
    host::AppendU32(out, sectionRva + blobs.at(&resource.data));
    host::AppendU32(out, static_cast<std::uint32_t>(resource.data.size()));
    host::AppendU32(out, 0);  // code page
    host::AppendU32(out, 0);
  }
  for (const std::u16string& name : namesInPlace) {
    PadTo(out, nameStrings.at(name));
    host::AppendU16(out, static_cast<std::uint16_t>(name.size()));
    out += host::StringToUtf16LeBytes(name);
  }
  for (const PeResource& resource : resources) {
    // PadTo writes the zeros the first pass counted to bring each blob to its 8-byte boundary.
    PadTo(out, blobs.at(&resource.data));
    out += resource.data;
  }
  return out;
}

std::string BuildPeProgram(const PeProgramLayout& layout) {
  const bool hasResources = !layout.resources.empty();
  const std::uint16_t sectionCount = hasResources ? 2 : 1;
  // With two sections at the 40 bytes AppendSectionHeader writes for each, this is 64 + 4 + 20 +
  // 224 + 80 = 392, which rounds up to 0x200.
  const std::uint32_t headersSize = AlignUp(
      kPeHeaderOffset + 4 + 20 + kOptionalHeaderSize + host::pe::kSectionHeaderSize * sectionCount,
      kFileAlignment);

  // xor eax, eax; ret: the program ends at once with exit code 0.
  std::string code = "\x31\xC0\xC3";
  // The rest is filled with 0xCC up to codeSize; a codeSize below 3 keeps just the three
  // instruction bytes.
  PadTo(code, std::max<std::size_t>(layout.codeSize, code.size()), '\xCC');
  const std::uint32_t codeRva = kSectionAlignment;
  const std::uint32_t codeRawOffset = headersSize;
  const std::uint32_t codeRawSize = AlignUp(code.size(), kFileAlignment);

  // The resource section is mapped at the first 0x1000 boundary after the code: 0x2000 with the
  // default 16 code bytes, and 0x3000 with 0x1001 bytes.
  const std::uint32_t resourceRva = codeRva + AlignUp(code.size(), kSectionAlignment);
  const std::string resources =
      hasResources ? BuildResourceSection(layout.resources, resourceRva) : std::string();
  const std::uint32_t resourceRawOffset = codeRawOffset + codeRawSize;
  const std::uint32_t resourceRawSize = AlignUp(resources.size(), kFileAlignment);
  const std::uint32_t imageSize =
      hasResources ? resourceRva + AlignUp(resources.size(), kSectionAlignment) : resourceRva;

  std::string out;
  host::AppendU16(out, host::pe::kDosSignature);
  // Zeros up to the DOS header's field for the PE header offset, which then holds 0x40, so the PE
  // signature follows right after the 64-byte DOS header.
  PadTo(out, host::pe::kPeHeaderOffsetField);
  host::AppendU32(out, kPeHeaderOffset);
  PadTo(out, kPeHeaderOffset);

  host::AppendU32(out, host::pe::kPeSignature);
  host::AppendU16(out, kMachineI386);
  host::AppendU16(out, sectionCount);
  host::AppendU32(out, 0);  // time stamp
  host::AppendU32(out, 0);  // symbol table
  host::AppendU32(out, 0);  // symbol count
  host::AppendU16(out, kOptionalHeaderSize);
  host::AppendU16(out, kImageCharacteristics);

  host::AppendU16(out, host::pe::kPe32Magic);
  host::AppendU16(out, 0);  // linker version
  host::AppendU32(out, codeRawSize);
  host::AppendU32(out, resourceRawSize);  // initialised data
  host::AppendU32(out, 0);                // uninitialised data
  host::AppendU32(out, codeRva);          // entry point
  host::AppendU32(out, codeRva);          // base of code
  host::AppendU32(out, resourceRva);      // base of data
  host::AppendU32(out, kImageBase);
  host::AppendU32(out, kSectionAlignment);
  host::AppendU32(out, kFileAlignment);
  host::AppendU16(out, 4);  // operating system version
  host::AppendU16(out, 0);
  host::AppendU16(out, 0);  // image version
  host::AppendU16(out, 0);
  host::AppendU16(out, 4);  // subsystem version
  host::AppendU16(out, 0);
  host::AppendU32(out, 0);  // reserved
  host::AppendU32(out, imageSize);
  host::AppendU32(out, headersSize);
  host::AppendU32(out, 0);  // checksum
  host::AppendU16(out, kSubsystemWindowsGui);
  host::AppendU16(out, 0);         // DLL characteristics
  host::AppendU32(out, 0x100000);  // stack reserve
  host::AppendU32(out, 0x1000);    // stack commit
  host::AppendU32(out, 0x100000);  // heap reserve
  host::AppendU32(out, 0x1000);    // heap commit
  host::AppendU32(out, 0);         // loader flags
  host::AppendU32(out, 16);        // data directories
  for (std::uint32_t i = 0; i < 16; ++i) {
    // Of the 16 data directories, only the resource entry is filled, and its size is the unpadded
    // section content.
    const bool isResourceDirectory = i == host::pe::kResourceDirectoryIndex && hasResources;
    host::AppendU32(out, isResourceDirectory ? resourceRva : 0);
    host::AppendU32(out, isResourceDirectory ? static_cast<std::uint32_t>(resources.size()) : 0);
  }

  AppendSectionHeader(out, ".text\0\0\0", static_cast<std::uint32_t>(code.size()), codeRva,
                      codeRawSize, codeRawOffset, kCodeSectionFlags);
  if (hasResources) {
    AppendSectionHeader(out, ".rsrc\0\0\0", static_cast<std::uint32_t>(resources.size()),
                        resourceRva, resourceRawSize, resourceRawOffset, kResourceSectionFlags);
  }
  PadTo(out, headersSize);
  out += code;
  // Each section's raw data is padded to the file alignment, so the next one starts at the offset
  // its header names.
  PadTo(out, std::size_t{codeRawOffset} + codeRawSize);
  out += resources;
  PadTo(out, std::size_t{resourceRawOffset} + (hasResources ? resourceRawSize : 0));
  // The overlay follows the last padded section, and no section header covers it.
  out += layout.overlay;
  return out;
}

}  // namespace veliro::tools
