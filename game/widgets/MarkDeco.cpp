/*
 * Splits the position into the base record's floats and passes the link through uninterpreted.
 */
#include "game/widgets/MarkDeco.h"

MarkDeco::MarkDeco(const std::string& markName, const engine::Vec2& position)
    : Mark(markName, position.x, position.y) {}

void* MarkDeco::getUserData() const {
    return _userData;
}

void MarkDeco::setUserData(void* data) {
    _userData = data;
}
