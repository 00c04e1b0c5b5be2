/*
 * Holds references whose release is postponed until the next drain, one release per queued entry.
 */
#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    _objects.push_back(object);
}

void AutoreleasePool::clear() {
    // A release may run a destructor that calls clear again; that nested call returns at once.
    if (_clearing) return;
    _clearing = true;
    std::vector<Ref*> batch;
    // Emptied before the loop, since a release that appends to _objects would invalidate the
    // iterators.
    batch.swap(_objects);
    for (Ref* obj : batch) obj->release();
    _clearing = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace engine
