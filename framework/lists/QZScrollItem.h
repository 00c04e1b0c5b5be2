#pragma once
// One cell record of a scrolling list: the cell's mix-in and the extent the list lays it out with
// (points, before the list's own scale). The record does not retain the cell.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"

namespace engine {
class Node;
}
class QZBase;

class QZScrollItem : public engine::Ref {
  public:
    // An autoreleased record; `content` is not retained (the list keeps the cell as its child).
    static QZScrollItem* create(QZBase* content, float width, float height);
    // One record per file, in order: a sprite of file i with tag i, at (x, y), scaled by `scale`,
    // sized by its scaled content. A file that cannot be loaded is logged and skipped.
    static engine::Vector<QZScrollItem*> create(const std::vector<std::string>& files, float x, float y,
                                                float scale);

    QZBase* getContentBase() const { return _content; }
    // Points the record at another cell (not retained), for a cell that takes an old one's place.
    void setContentBase(QZBase* content) { _content = content; }
    // The cell node (the mix-in's node instance); null without content.
    engine::Node* getContentNode() const;
    float getWidth() const { return _width; }
    float getHeight() const { return _height; }
    void setWidth(float width) { _width = width; }
    void setHeight(float height) { _height = height; }

  private:
    QZBase* _content = nullptr;  // not retained
    float _width = 0;
    float _height = 0;
};
