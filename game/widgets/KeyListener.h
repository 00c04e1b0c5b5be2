#pragma once
// A table of callbacks for the digit keys '0' ... '9' on a node that dispatches every frame. The
// dispatcher reads no input (nothing in the game feeds it keys); it exists for debug builds that
// wire one. Main thread only.

#include <array>
#include <functional>

#include "engine/core/Node.h"

class KeyListener : public engine::Node {
  public:
    using Receiver = std::function<void(float)>;
    static constexpr const char* kDispatchKey = "KeyListener::dispatcher";

    // Autoreleased, scheduled every frame and added to `parent`; null (logged) for a null parent.
    static KeyListener* create(engine::Node* parent);
    bool init() override;

    // Stores the callback of a digit key; any other character is logged and ignored.
    void registeReceiver(char key, const Receiver& receiver);
    const Receiver& getReceiver(int digit) const { return _receivers.at(static_cast<size_t>(digit)); }
    // The key state flags; nothing sets them while the dispatcher reads no input.
    bool isKeyPressed(int digit) const { return _pressed.at(static_cast<size_t>(digit)); }
    // The per-frame step; it does nothing.
    void dispatcher(float dt);
    void onExit() override;

  private:
    std::array<Receiver, 10> _receivers;
    std::array<bool, 10> _pressed{};
};
