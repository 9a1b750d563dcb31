// Writes an install program: a minimal Windows program carrying the install script as its
// "SOURCEDATA" 200 resource and a version resource, optionally followed by ZIP data (the
// single-file layout).
//
//   make_install_program OUTPUT [--record ID=TEXT]... [--file-version A.B.C.D]
//                        [--product-version TEXT] [--string NAME=TEXT]... [--zip ARCHIVE]
//                        [--code-size BYTES]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tools/install_script_builder.h"
#include "tools/pe_builder.h"
#include "tools/version_resource_builder.h"

namespace {

int Usage() {
  std::cerr << "usage: make_install_program OUTPUT [--record ID=TEXT]... [--file-version A.B.C.D]\n"
               "                            [--product-version TEXT] [--string NAME=TEXT]...\n"
               "                            [--zip ARCHIVE] [--code-size BYTES]\n";
  return 2;
}

// Splits at the first '=', so "7=a=b" gives "7" and "a=b"; without '=' it returns false, and main
// then falls through to Usage.
bool SplitAt(std::string_view text, std::string& before, std::string& after) {
  const auto equals = text.find('=');
  if (equals == std::string_view::npos) return false;
  before = text.substr(0, equals);
  after = text.substr(equals + 1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string output = argv[1];
  std::vector<veliro::tools::InstallScriptRecord> records;
  veliro::tools::VersionResourceContent version;
  veliro::tools::VersionStringTable strings;
  veliro::tools::PeProgramLayout layout;

  // Every option takes the next argument as its value, so an option in last place with no value
  // prints the usage.
  for (int i = 2; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    std::string name;
    std::string text;
    if (option == "--record" && SplitAt(value, name, text)) {
      // strtol reads the leading digits and gives 0 for an id that is not a number, without any
      // complaint.
      records.push_back(
          {static_cast<std::int32_t>(std::strtol(name.c_str(), nullptr, 10)), text, {}});
    } else if (option == "--file-version") {
      // A version sets both the numeric words of the fixed part and a string of the same text in
      // the table.
      std::tie(version.fileVersionMs, version.fileVersionLs) = veliro::tools::VersionWords(value);
      strings.values.emplace_back("FileVersion", value);
    } else if (option == "--product-version") {
      std::tie(version.productVersionMs, version.productVersionLs) =
          veliro::tools::VersionWords(value);
      strings.values.emplace_back("ProductVersion", value);
    } else if (option == "--string" && SplitAt(value, name, text)) {
      strings.values.emplace_back(name, text);
    } else if (option == "--zip") {
      std::ifstream in(value, std::ios::binary);
      if (!in) {
        std::cerr << "cannot read " << value << "\n";
        return 1;
      }
      // A later --zip replaces the overlay of an earlier one.
      layout.overlay.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (option == "--code-size") {
      layout.codeSize = std::strtoull(value.c_str(), nullptr, 10);
    } else {
      return Usage();
    }
  }

  // All --string, --file-version and --product-version strings go into this one table, which is
  // added once parsing is done.
  version.tables.push_back(strings);
  // The script resource is written even with no --record; it is then only the header.
  layout.resources.push_back({veliro::tools::kInstallScriptType, veliro::tools::kInstallScriptId,
                              host::LANG_NEUTRAL, veliro::tools::BuildInstallScript(records)});
  // The version resource is always named 1 in language 0x0409, beside the script, which sits in
  // the language-neutral slot.
  layout.resources.push_back(
      {host::RT_VERSION, 1, 0x0409, veliro::tools::BuildVersionResource(version)});

  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  const std::string program = veliro::tools::BuildPeProgram(layout);
  out.write(program.data(), static_cast<std::streamsize>(program.size()));
  // A file that could not be opened fails its write as well, so this one check covers both cases.
  if (!out.flush()) {
    std::cerr << "cannot write " << output << "\n";
    return 1;
  }
  return 0;
}
