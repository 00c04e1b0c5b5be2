/*
 * Keeps one callback for each digit key on a node and runs an empty step every frame, from init
 * until the node leaves the scene.
 */
#include "game/widgets/KeyListener.h"

#include "engine/base/Log.h"

KeyListener* KeyListener::create(engine::Node* parent) {
    if (!parent) {
        engine::Log::print("QZUtils", "%s: %s", "KeyListener::create", "no parent to listen in");
        return nullptr;
    }
    KeyListener* listener = engine::createAndInit<KeyListener>();
    if (listener) parent->addChild(listener);
    return listener;
}

bool KeyListener::init() {
    if (!Node::init()) return false;
    schedule([this](float dt) { dispatcher(dt); }, 0, kDispatchKey);
    return true;
}

void KeyListener::registeReceiver(char key, const Receiver& receiver) {
    if (key < '0' || key > '9') {
        engine::Log::print("QZUtils", "%s: %s %d", "KeyListener::registeReceiver", "not a digit key:", key);
        return;
    }
    // The digit characters are consecutive, so '7' - '0' gives slot 7. A second callback for the
    // same key replaces the first.
    _receivers[static_cast<size_t>(key - '0')] = receiver;
}

void KeyListener::dispatcher(float) {}

void KeyListener::onExit() {
    unschedule(kDispatchKey);
    Node::onExit();
}
