#pragma once
// Reference-counted base of every engine object.
//
// Ownership rules (the engine's whole memory model):
//  - An object starts with a count of 1, owned by whoever called `new`.
//  - `create()` helpers do new(nothrow) -> init() -> autorelease(): the caller gets an object that
//    lives until the end of the current frame unless somebody retains it.
//  - Containers (parents, RefVector, the action manager, caches) retain what they hold.
//  - The autorelease pool is drained once per frame by the Director, and can be drained by tests.
// Main thread only, except where a class says otherwise. The count itself is atomic, so that the
// few objects that worker threads hold (cached textures retained by an atlas a worker reads,
// skeleton data handed to a worker under its cache's lock) can be retained and released there
// while the main thread does the same; autorelease stays main-thread only.

#include <atomic>
#include <cstdint>
#include <new>

namespace engine {

class Ref {
  public:
    virtual ~Ref();

    void retain();
    // Deletes the object when the count reaches zero.
    void release();
    // Queues one release for the next pool drain; returns this for chaining.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount.load(std::memory_order_acquire); }

    // Number of Ref objects alive in the process (tests assert lifetimes with it).
    static int liveObjectCount();

  protected:
    Ref();

  private:
    std::atomic<unsigned int> _referenceCount{1};
};

// create -> init -> autorelease with any init step: makes a T (from `ctorArgs`, if any) and
// runs `initialise(obj)`; true gives the object back autoreleased, false (or no memory) deletes it
// and gives null. The one place every create() goes through:
//   return createWith<Sprite>([&](Sprite* s) { return s->initWithFile(file); });
template <typename T, typename Initialise, typename... CtorArgs>
T* createWith(Initialise&& initialise, CtorArgs&&... ctorArgs) {
    T* obj = new (std::nothrow) T(static_cast<CtorArgs&&>(ctorArgs)...);
    if (obj && initialise(obj)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

// create -> init -> autorelease, for classes whose init() takes the given arguments.
// Returns null (and deletes the object) when init() fails.
template <typename T, typename... Args>
T* createAndInit(Args&&... args) {
    return createWith<T>([&](T* obj) { return obj->init(static_cast<Args&&>(args)...); });
}

// Declares `static T* create()` calling the class's `bool init()`.
#define ENGINE_CREATE_FUNC(T)                \
    static T* create() {                     \
        return ::engine::createAndInit<T>(); \
    }

// Safe release helpers.
template <typename T>
inline void safeRelease(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}
template <typename T>
inline void safeRetain(T* p) {
    if (p) p->retain();
}

// A retaining smart pointer: holds one reference for its lifetime.
template <typename T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(T* p) : _p(p) { safeRetain(_p); }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : _p(o._p) { safeRetain(_p); }
    RefPtr(RefPtr&& o) noexcept : _p(o._p) { o._p = nullptr; }
    ~RefPtr() { safeRelease(_p); }
    RefPtr& operator=(const RefPtr& o) {
        reset(o._p);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            safeRelease(_p);
            _p = o._p;
            o._p = nullptr;
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }
    void reset(T* p = nullptr) {
        safeRetain(p);
        safeRelease(_p);
        _p = p;
    }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    bool operator==(const T* p) const { return _p == p; }
    bool operator!=(const T* p) const { return _p != p; }

  private:
    T* _p = nullptr;
};

}  // namespace engine
