// Writes the demo's content server tree and prints the launch parameters that point a launcher
// at it.
//
//   make_demo_content OUTPUT_FOLDER BASE_URL GAME_PROGRAM

#include <iostream>
#include <string>

#include "tools/demo/demo_content.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_demo_content OUTPUT_FOLDER BASE_URL GAME_PROGRAM\n";
    return 2;
  }
  veliro::tools::DemoContentOptions options{argv[1], argv[2], argv[3]};
  while (!options.baseUrl.empty() && options.baseUrl.back() == '/') options.baseUrl.pop_back();
  std::string error;
  if (!veliro::tools::WriteDemoContent(options, error)) {
    std::cerr << "make_demo_content: " << error << "\n";
    return 1;
  }
  std::cout << veliro::tools::DemoLaunchParameters(options.baseUrl) << "\n";
  return 0;
}
