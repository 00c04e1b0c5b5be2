#pragma once
// An anchor record of the decoration layers: a Mark with the item-table key of the placed item,
// whether the player placed something in it during the current decoration (the layers count these
// flags for their stars), and an untyped link to another record (the snowman's right hand points
// to its left hand).

#include <string>

#include "engine/math/Vec2.h"
#include "game/widgets/Mark.h"

class MarkDeco : public Mark {
  public:
    MarkDeco() = default;
    // Name and position; nothing placed, no key, not changed, no link.
    MarkDeco(const std::string& markName, const engine::Vec2& position);
    virtual ~MarkDeco() = default;
    MarkDeco(const MarkDeco&) = default;
    MarkDeco& operator=(const MarkDeco&) = default;

    // Not owned.
    virtual void* getUserData() const;
    virtual void setUserData(void* data);

    // Item-table key of the placed item (a ScrollItemTemplate row).
    std::string key;
    bool changed = false;

  private:
    void* _userData = nullptr;
};
