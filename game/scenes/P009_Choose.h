#pragma once
// The connect-the-stars picture menu (game 13): five constellation pictures, one of them pulsing
// every few seconds after the intro talk. A tap on a picture disables the scene and, a second
// later, opens the drawing scene with the picture's number 1 ... 5 carried in the pointer-sized
// scene parameter itself (no heap value to free). Main thread only.

#include "game/shell/PBase.h"

class P009_Choose : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p009_menu.json";
    static constexpr int kPictures = 5;
    // The seconds from the tap on a picture to the scene change.
    static constexpr float kChangeDelay = 1.0f;

    // The registered create function; the parameter is not read.
    static engine::Node* createSceneNode(void* parameter);

    GameNumber getGameNumber() override { return GameP009Choose; }
    bool init() override;
    // After the talk: the random picture pulse every 3 s, "P009:008" every 15 s, "P009:007" once
    // after 2 s.
    void onNpcTalkEndCallBack() override;

    // A tap on the picture whose user tag is its number.
    void onClickPicture(engine::Node* node, QZTouchEvent* event);
    // The picture "photo" + number as three digits, or null.
    engine::Node* getPicture(int number) const;
};
