/*
 * Stores observers and calls those matching a posted name. Removal only marks an entry; compact
 * deletes marked entries once no post is running, so callbacks may add, remove or post again while
 * postNotification walks the list.
 */
#include "engine/input/NotificationCenter.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

NotificationCenter* NotificationCenter::getInstance() {
    // Allocated once and never deleted, so it outlasts other static objects.
    static NotificationCenter* center = new NotificationCenter();
    return center;
}

void NotificationCenter::addObserver(void* target, const Callback& callback, const std::string& name,
                                     Ref* object) {
    if (!target || !callback || name.empty()) {
        Log::print("engine", "NotificationCenter::addObserver: target, callback and name are needed (\"%s\")",
                   name.c_str());
        return;
    }
    for (Observer* o : _observers)
        if (!o->removed && o->target == target && o->name == name) return;
    _observers.push_back(new Observer{target, name, object, callback, false});
}

void NotificationCenter::removeObserver(void* target, const std::string& name) {
    for (Observer* o : _observers)
        if (!o->removed && o->target == target && o->name == name) o->removed = true;
    compact();
}

int NotificationCenter::removeAllObservers(void* target) {
    int n = 0;
    for (Observer* o : _observers) {
        if (!o->removed && o->target == target) {
            o->removed = true;
            ++n;
        }
    }
    compact();
    return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    ++_posting;
    // Only observers present when the post starts are called; index loop since the list may grow.
    const size_t count = _observers.size();
    for (size_t i = 0; i < count; ++i) {
        Observer* o = _observers[i];
        if (o->removed || o->name != name) continue;
        if (o->object && o->object != object) continue;
        // Copy: the observer may remove itself (and be re-added) inside the call.
        Callback callback = o->callback;
        callback(object);
    }
    // Posts can nest; with two running, the inner one leaves the counter at 1 and compact does
    // nothing.
    --_posting;
    compact();
}

size_t NotificationCenter::getObserverCount() const {
    return static_cast<size_t>(
        std::count_if(_observers.begin(), _observers.end(), [](const Observer* o) { return !o->removed; }));
}

void NotificationCenter::reset() {
    for (Observer* o : _observers) o->removed = true;
    compact();
}

void NotificationCenter::compact() {
    if (_posting > 0) return;
    // std::remove_if applies the predicate once per element, so each marked observer is deleted
    // once; the leftover tail is erased without being dereferenced.
    auto it = std::remove_if(_observers.begin(), _observers.end(), [](Observer* o) {
        if (!o->removed) return false;
        delete o;
        return true;
    });
    _observers.erase(it, _observers.end());
}

}  // namespace engine
