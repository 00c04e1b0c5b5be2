#pragma once
// The heroine's six kinds of item. A kind's name doubles as the key of the dressed state in the
// user-default store ("makeup" + name, through GameManager).

enum MakeItemType {
    kMakeItemAccessory = 0,
    kMakeItemCappa = 1,
    kMakeItemCrown = 2,
    kMakeItemDress = 3,
    kMakeItemGlove = 4,
    kMakeItemHair = 5,
};

// "acc", "cappa", "crown", "dress", "glove", "hair"; "" for a value outside the six.
inline const char* makeItemTypeName(int type) {
    static const char* const kNames[] = {"acc", "cappa", "crown", "dress", "glove", "hair"};
    return type >= 0 && type <= kMakeItemHair ? kNames[type] : "";
}
