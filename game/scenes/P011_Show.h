#pragma once
// The colouring show (game 20): the pieces of the picture coloured in the drawing stand in the
// scene as finished colouring layers (the queued GameDrawColorCommand puts them in place of the
// layout's piece sprites and reports their number through setDrawNum); the child drags each
// piece onto a free frame of its region on the display panel. When every piece is placed one
// star is added and the star dialog saves the panel as a colouring craft. Main thread only.

#include <string>

#include "game/shell/PBase.h"

class DrawLayer;
class QZLayer;
class QZSprite;

class P011_Show : public PBase {
  public:
    static constexpr int kPictures = 6;
    static constexpr int kMaxPieces = 10;
    static constexpr int kRegions = 3;
    static constexpr int kFramesPerRegion = 3;
    static constexpr int kTagWiggle = 1136;
    static constexpr float kStarDialogDelay = 2.0f;

    // The scene parameter is the picture number (1 ... 6, others clamped into it).
    static engine::Node* createSceneNode(void* parameter);
    // The layout of the picture the parameter stands for.
    static std::string getLayoutFile(void* parameter);

    GameNumber getGameNumber() override { return GameP011Show; }
    bool init() override;
    void onEnterTransitionDidFinish() override;

    virtual int getDrawNum() const { return _drawNum; }
    virtual void setDrawNum(int pieces) { _drawNum = pieces; }

    bool onDrawLayerTouchAble(engine::Node* node, QZTouchEvent* event);
    // Snaps the piece into the first free, visible frame of its region that it touches (false,
    // the drag ends); true when none takes it.
    bool onDrawLayerWillMoveTo(engine::Node* node, QZTouchEvent* event);
    void onDrawLayerTouchEnded(engine::Node* node, QZTouchEvent* event);
    // The finger from the first unplaced piece to its first free frame; nothing when all are placed.
    void onPlayFingerTipsFirst();
    void playDrawLayerRotateAction();

    int getPlacedCount() const { return _placed; }
    // The piece "t" + i as three digits while it is a colouring layer, else null.
    DrawLayer* getPiece(int i) const;
    // The frame "r" + region as three digits + "_" + j, or null.
    QZSprite* getFrame(int region, int j) const;
    QZLayer* getPanel() const;

  private:
    // The colour command's copies of the painted layers, made behind the curtain a step a frame
    // rather than all in the frame the replay runs, which is the one that first draws the scene.
    void prepareColourCopies();
    void initEvent();
    void onSnapEnded(DrawLayer* piece, QZSprite* frame);

    int _placed = 0;
    int _drawNum = 0;
};
