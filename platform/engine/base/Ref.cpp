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
    assert(_referenceCount > 0 && "retain() on an object that was already freed");
    ++_referenceCount;
}

void Ref::release() {
    assert(_referenceCount > 0 && "release() called more often than retain()");
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().addObject(this);
    return this;
}

int Ref::liveObjectCount() {
    return g_liveRefs.load();
}

}  // namespace engine
