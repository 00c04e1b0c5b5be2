#pragma once
// The colouring picture menu (game 18): six pictures, a random one waving every 2 s after the
// intro talk. A tap on a picture disables the scene and, a second later, opens the drawing scene
// with the picture's number 1 ... 6 carried in the pointer-sized scene parameter itself (no heap
// value to free). Main thread only.

#include "game/shell/PBase.h"

class P011_Choose : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p011.json";
    static constexpr int kPictures = 6;
    // The seconds from the tap on a picture to the scene change.
    static constexpr float kChangeDelay = 1.0f;

    // The registered create function; the parameter is not read.
    static engine::Node* createSceneNode(void* parameter);

    GameNumber getGameNumber() override { return GameP011Choose; }
    bool init() override;
    // After the talk: a random picture waves every 2 s; "P011:015" once after 2 s.
    void onNpcTalkEndCallBack() override;

    // A tap on the picture whose user tag is its number.
    void onChooseItem(engine::Node* node, QZTouchEvent* event);
    // The picture "photo" + number as three digits, or null.
    engine::Node* getPicture(int number) const;
};
