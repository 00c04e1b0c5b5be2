#pragma once
// Steps both layout dialects share while they read a file. Main thread only.

#include <string>

namespace engine {
class Node;
}

class QZLayoutReading {
  public:
    QZLayoutReading() = delete;

    // Marks a layout file as being read for its lifetime, so that a nested layout can tell it
    // would include a file already open above it.
    class FileGuard {
      public:
        explicit FileGuard(const char* file);
        ~FileGuard();
        FileGuard(const FileGuard&) = delete;
        FileGuard& operator=(const FileGuard&) = delete;
    };
    // Whether `file` (resolved through the search paths) is being read now.
    static bool isBeingRead(const char* file);
    // How many layout files are being read, one inside the other.
    static int depth();

    // A vertical list whose first child's top edge stands above the list's top edge: every child
    // moves down by the difference (framework children save their position). Horizontal lists
    // and empty ones stay.
    static void alignVerticalList(engine::Node* list);
};
