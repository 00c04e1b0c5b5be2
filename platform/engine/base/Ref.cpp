#include "engine/base/Ref.h"

#include <atomic>
#include <cassert>

#include "engine/base/AutoreleasePool.h"

namespace engine {

namespace {
std::atomic<int> g_liveRefs{0};
}

Ref::Ref() {
    ++g_liveRefs;
}

Ref::~Ref() {
    --g_liveRefs;
}

void Ref::retain() {
    const unsigned int before = _referenceCount.fetch_add(1, std::memory_order_relaxed);
    assert(before > 0 && "retain() on an object that was already freed");
    (void)before;
}

void Ref::release() {
    // Acquire-release, so that whichever thread drops the last reference sees every write the
    // other holders made before they let go.
    const unsigned int before = _referenceCount.fetch_sub(1, std::memory_order_acq_rel);
    assert(before > 0 && "release() called more often than retain()");
    if (before == 1) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().addObject(this);
    return this;
}

int Ref::liveObjectCount() {
    return g_liveRefs.load();
}

}  // namespace engine
