#pragma once
// The page the launcher's window shows above its buttons while it works for the demo.

#include <string>

namespace veliro::tools {

std::string DemoPage();

}  // namespace veliro::tools
