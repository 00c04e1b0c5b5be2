#pragma once
// Steps both layout dialects share while they read a file. Main thread only, except the member
// lookups and MemberIndex (an index is installed per thread), which the layout preloader's walkers
// use on its worker threads.

#include <string>

namespace engine {
class Node;
}
namespace skel {
class Json;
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

    // Member lookups with the answers of skel::Json (letter case ignored, the first match wins, the
    // default only for an absent member, null text for a member that is not a string): through
    // the index of the object a MemberIndex is installed for, otherwise by a linear search.
    static const skel::Json* member(const skel::Json* object, const char* key);
    static const char* getString(const skel::Json* object, const char* key, const char* defaultValue);
    static int getInt(const skel::Json* object, const char* key, int defaultValue);
    static float getFloat(const skel::Json* object, const char* key, float defaultValue);

    // Indexes the members of one node object while it is read: the readers ask each object for
    // dozens of members, many of them absent, which linear searches make quadratic in the size of
    // the object. Installed for its lifetime on this thread (an earlier one comes back after it);
    // the object must outlive it.
    class MemberIndex {
      public:
        explicit MemberIndex(const skel::Json* object);
        ~MemberIndex();
        MemberIndex(const MemberIndex&) = delete;
        MemberIndex& operator=(const MemberIndex&) = delete;
        const skel::Json* object() const { return _object; }
        // The member, or null; *indexed false when the object is not indexed (too small to gain
        // from it, or too large) and the answer means nothing.
        const skel::Json* find(const char* key, bool* indexed) const;

      private:
        // Members by the folded first letter of their key (26 letters, then everything else), each
        // bucket in file order so that the first of equal keys wins.
        static constexpr int kMaxMembers = 64;
        static constexpr int kBuckets = 27;
        const skel::Json* _object = nullptr;
        MemberIndex* _previous = nullptr;
        bool _indexed = false;
        signed char _head[kBuckets];
        signed char _next[kMaxMembers];
        const skel::Json* _items[kMaxMembers];
    };

    // A vertical list whose first child's top edge stands above the list's top edge: every child
    // moves down by the difference (framework children save their position). Horizontal lists
    // and empty ones stay.
    static void alignVerticalList(engine::Node* list);
};
