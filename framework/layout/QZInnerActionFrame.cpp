/*
 * Runs a fresh clone of a nested layout's template timeline whenever the outer timeline plays onto
 * this key frame. onEnter first filters out pauses and other frame indices, then drops the
 * previous clone before it tags, retains and starts the next. The destructor gives up its
 * reference but does not stop a clone that is still running.
 */
#include "framework/layout/QZInnerActionFrame.h"

#include "engine/actions/ActionManager.h"
#include "engine/core/Node.h"
#include "framework/layout/QZActionTimeline.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJson2x.h"

QZInnerActionFrame* QZInnerActionFrame::create() {
    return engine::createAndInit<QZInnerActionFrame>();
}

QZInnerActionFrame::~QZInnerActionFrame() {
    engine::safeRelease(_started);
}

void QZInnerActionFrame::onEnter(engine::timeline::Frame*, int currentFrameIndex) {
    engine::timeline::ActionTimeline* owner = getActionTimeline();
    // A pause shows states only; it starts no nested animation.
    if (!owner || !owner->isPlaying() || currentFrameIndex != getFrameIndex()) return;
    auto* layout = dynamic_cast<QZLayerJson*>(getNode());
    QZActionTimeline* timeline = layout ? layout->getActionTimeline() : nullptr;
    if (!timeline) return;
    if (_started) {
        if (engine::ActionManager* manager = layout->getActionManager()) manager->removeAction(_started);
        engine::safeRelease(_started);
    }
    QZActionTimeline* inner = timeline->clone();
    if (!inner) return;
    inner->setTag(QZLayerJson2x::kTimelineActionTag);
    // clone() returns an autoreleased object, so this reference keeps _started valid for the next
    // pass even after the action has ended.
    inner->retain();
    _started = inner;
    layout->runAction(inner);
    playInner(inner);
}

engine::timeline::Frame* QZInnerActionFrame::clone() {
    QZInnerActionFrame* copy = create();
    copyInto(copy);
    return copy;
}
