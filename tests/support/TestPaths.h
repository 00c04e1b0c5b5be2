#pragma once
// Where tests find the source tree, the build tree and scratch folders.

#include <string>

namespace testing_support {

std::string sourceDir();  // the repository root, no trailing slash
std::string binaryDir();  // the CMake build folder, no trailing slash
std::string assetDir();   // the generated stand-in asset pack (<build>/assets), no trailing slash
// A new empty folder under the system temp folder, ending in "/". Removed at process exit.
std::string makeTempDir(const std::string& prefix = "qz-test");

}  // namespace testing_support
