#pragma once
// The per-frame autorelease pool. The Director drains it at the end of every frame; tests drain it
// with `AutoreleasePool::current().clear()`. Main thread only.

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
  public:
    static AutoreleasePool& current();

    void addObject(Ref* object);
    // Releases every queued object once. Objects autoreleased while draining are queued for the
    // next drain, so a release that autoreleases again cannot loop.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }

  private:
    std::vector<Ref*> _objects;
    bool _clearing = false;
};

}  // namespace engine
