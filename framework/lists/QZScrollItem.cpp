/*
 * Ties a cell's mix-in to the extent a list lays it out by, made from a ready cell or in bulk from
 * image files; the bulk path hands each loaded sprite to the single-cell create.
 */
#include "framework/lists/QZScrollItem.h"

#include "engine/base/Log.h"
#include "framework/base/QZBase.h"
#include "framework/nodes/QZSprite.h"

QZScrollItem* QZScrollItem::create(QZBase* content, float width, float height) {
    return engine::createWith<QZScrollItem>([&](QZScrollItem* item) {
        item->_content = content;
        item->_width = width;
        item->_height = height;
        return true;
    });
}

engine::Vector<QZScrollItem*> QZScrollItem::create(const std::vector<std::string>& files, float x, float y,
                                                   float scale) {
    engine::Vector<QZScrollItem*> items;
    for (size_t i = 0; i < files.size(); ++i) {
        QZSprite* sprite = QZSprite::create(files[i].c_str(), true);
        if (!sprite) {
            engine::Log::print("QZScrollItem", "cannot make a cell of \"%s\": skipped", files[i].c_str());
            continue;
        }
        // The tag is the index of the file, not of the record: when file 1 of 3 is skipped, the
        // two records carry tags 0 and 2.
        sprite->setTag(static_cast<int>(i));
        sprite->setPosition(engine::Vec2(x, y));
        sprite->setScale(scale);
        const engine::Size size = sprite->getContentScaleSize();
        items.pushBack(create(sprite, size.width, size.height));
    }
    return items;
}

engine::Node* QZScrollItem::getContentNode() const {
    return _content ? _content->nodeInstance() : nullptr;
}
