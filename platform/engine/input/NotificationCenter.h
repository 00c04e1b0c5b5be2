#pragma once
// Named notifications between objects that do not know each other. Observers are (target, name)
// pairs with a callback and an optional sender filter; posting calls every matching observer at
// once, in registration order. Targets are not retained: remove them before they die. Observers
// added while posting are called from the next post; removed ones are not called again.
// Main thread only.

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Ref;

class NotificationCenter {
  public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();

    // `object` non-null: only posts with that object reach this observer. Adding the same
    // (target, name) again is ignored.
    void addObserver(void* target, const Callback& callback, const std::string& name, Ref* object = nullptr);
    void removeObserver(void* target, const std::string& name);
    // Returns how many observers were removed.
    int removeAllObservers(void* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    size_t getObserverCount() const;
    // Drops every observer (a fresh engine for tests).
    void reset();

  private:
    struct Observer {
        void* target;
        std::string name;
        Ref* object;
        Callback callback;
        bool removed;
    };
    std::vector<Observer*> _observers;
    int _posting = 0;
    void compact();
};

}  // namespace engine
