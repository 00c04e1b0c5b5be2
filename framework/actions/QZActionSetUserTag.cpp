/*
 * Keeps a number and, when the instant action updates, stores it as the user tag of its target.
 */
#include "framework/actions/QZActionSetUserTag.h"

#include "engine/base/Log.h"
#include "framework/base/QZBase.h"

QZActionSetUserTag* QZActionSetUserTag::create(float tag) {
    return engine::createAndInit<QZActionSetUserTag>(tag);
}

bool QZActionSetUserTag::init(float tag) {
    _tag = tag;
    return true;
}

QZActionSetUserTag* QZActionSetUserTag::clone() const {
    return create(_tag);
}

void QZActionSetUserTag::update(float) {
    // A null target converts to null too, so it is logged like a plain node.
    if (QZBase* base = QZBase::convertToQZBase(_target)) {
        base->setUserTag(_tag);
    } else {
        engine::Log::print("QZUtils", "QZActionSetUserTag: the target is not a framework node");
    }
}

QZActionSetUserTag::~QZActionSetUserTag() = default;
