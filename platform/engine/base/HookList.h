#pragma once
// An ordered list of callbacks, each known by the id add() gave it. Calling runs the hooks that
// were registered when the call started, in registration order, each once: a hook may add or
// remove hooks (itself included) while it runs. Main thread only.

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <typename... Args>
class HookList {
  public:
    using Hook = std::function<void(Args...)>;

    // Returns the hook's id (> 0), or 0 without registering anything for an empty hook.
    int add(Hook hook) {
        if (!hook) return 0;
        const int id = _nextId++;
        _hooks.push_back({id, std::move(hook)});
        return id;
    }

    // Unknown ids are ignored.
    void remove(int id) {
        _hooks.erase(
            std::remove_if(_hooks.begin(), _hooks.end(), [id](const Entry& e) { return e.id == id; }),
            _hooks.end());
    }

    void call(Args... args) const {
        if (_hooks.empty()) return;
        // A copy, so that a hook changing the list does not pull it from under the loop.
        const std::vector<Entry> hooks = _hooks;
        for (const Entry& e : hooks) e.fn(args...);
    }

    bool empty() const { return _hooks.empty(); }

  private:
    struct Entry {
        int id;
        Hook fn;
    };
    std::vector<Entry> _hooks;
    int _nextId = 1;
};

}  // namespace engine
