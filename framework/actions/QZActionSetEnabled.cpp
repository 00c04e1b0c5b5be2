/*
 * Keeps two flags and, when the instant action updates, passes them to setEnabled on the QZBase
 * side of its target.
 */
#include "framework/actions/QZActionSetEnabled.h"

#include "engine/base/Log.h"
#include "framework/base/QZBase.h"

QZActionSetEnabled* QZActionSetEnabled::create(bool enabled, bool recursive) {
    return engine::createAndInit<QZActionSetEnabled>(enabled, recursive);
}

bool QZActionSetEnabled::init(bool enabled, bool recursive) {
    _enabled = enabled;
    _recursive = recursive;
    return true;
}

QZActionSetEnabled* QZActionSetEnabled::clone() const {
    return create(_enabled, _recursive);
}

void QZActionSetEnabled::update(float) {
    // The conversion gives null for a null target as well as for a plain node, so both end in the
    // log line.
    if (QZBase* base = QZBase::convertToQZBase(_target)) {
        base->setEnabled(_enabled, _recursive);
    } else {
        engine::Log::print("QZUtils", "QZActionSetEnabled: the target is not a framework node");
    }
}

QZActionSetEnabled::~QZActionSetEnabled() = default;
