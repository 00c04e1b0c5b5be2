#pragma once
// A small framework node for tests: an engine node plus QZBase, standing in for the framework
// sprite and layer. Its content rectangle is (0, 0, content size); it records the suffix swaps the
// press effect asks for, and its kind can be set (2 makes it count as a layer).

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "framework/base/QZBase.h"

class QZTestHost : public engine::Node, public QZBase {
  public:
    // A running-ready host of the given content size (autoreleased).
    static QZTestHost* create(const engine::Size& size = engine::Size(100, 100), int kind = kInstanceOther);

    int getQZInstanceType() const override { return _kind; }
    void onEnter() override;
    void onExit() override;
    using engine::Node::update;

    void loadSpriteTexture(bool) override { ++loads; }
    void unloadSpriteTexture() override { ++unloads; }
    engine::Size getContentScaleSize() override { return getContentRectInWorld().size; }
    engine::Rect getContentRectInWorld() override;
    engine::Rect getContentRectInNode() override;
    QZBase* clone(bool withEvents, bool deep) override;
    void loadSpriteTextureAddSuffix(const char* suffix, const char* fileName, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override;

    int kind() const { return _kind; }
    int loads = 0;
    int unloads = 0;
    // "add:<suffix>:<file>" and "remove:<suffix>:<normal file name>" in call order.
    std::vector<std::string> swaps;

  private:
    int _kind = kInstanceOther;
};
