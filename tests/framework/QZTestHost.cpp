/*
 * Gives tests a node that passes its enter and exit events to QZBase and answers the questions
 * QZBase asks about its geometry. The world rectangle is the node rectangle sent through the
 * node's transform, so it follows position, scale and rotation. Texture suffix requests load
 * nothing and are only logged as strings.
 */
#include "QZTestHost.h"

#include "engine/math/AffineTransform.h"

QZTestHost* QZTestHost::create(const engine::Size& size, int kind) {
    auto* host = new QZTestHost();
    host->init();
    host->setContentSize(size);
    host->_kind = kind;
    host->autorelease();
    return host;
}

void QZTestHost::onEnter() {
    doOnEnter();
    Node::onEnter();
}

void QZTestHost::onExit() {
    doOnExit();
    Node::onExit();
}

engine::Rect QZTestHost::getContentRectInWorld() {
    return getNodeToWorldAffineTransform().applyToRect(getContentRectInNode());
}

engine::Rect QZTestHost::getContentRectInNode() {
    return engine::Rect(engine::Vec2(), getContentSize());
}

QZBase* QZTestHost::clone(bool withEvents, bool deep) {
    // create() carries over size and kind; copyProperties and cloneSubNodes add the rest. The copy
    // is autoreleased, so a caller that keeps it must retain it or add it to a parent.
    QZTestHost* copy = create(getContentSize(), _kind);
    copyProperties(this, copy, withEvents);
    cloneSubNodes(this, copy, withEvents, deep);
    return copy;
}

void QZTestHost::loadSpriteTextureAddSuffix(const char* suffix, const char* fileName, bool) {
    swaps.push_back(std::string("add:") + suffix + ":" + (fileName ? fileName : ""));
}

void QZTestHost::loadSpriteTextureRemoveSuffix(const char* suffix, bool) {
    swaps.push_back(std::string("remove:") + suffix + ":" + getNormalFileName());
}
