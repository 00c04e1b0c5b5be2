#pragma once
// The connect-the-stars drawing (game 14). The layout of the chosen picture holds the star sprites
// "line001" ... and the constellation's animal. One star-to-star line layer per pair of stars, in
// star order, the last one closing the figure on the first star; the child draws them one after
// the other from a tap on the first star. The closing line gives the third progress star and
// starts the completion run: a spark runs once around the figure at 800 points per second, the
// figure fades, the animal fades in and the Next button opens the star dialog (no craft saved).
//
// The scene parameter is the picture number 1 ... 5 carried in the pointer itself. Only the
// game's own chooser passes one, so any other value is clamped to that range (null, as the test
// menu passes it, is read as the first picture): no value reaches a layout that does not exist.
// Main thread only.

#include <string>
#include <vector>

#include "engine/base/RefVector.h"
#include "engine/math/Vec2.h"
#include "game/shell/PBase.h"

namespace engine {
class Node;
}
class LineLayer;
class QZSkeletonAnimation;
class QZSprite;

class P009_Line : public PBase {
  public:
    static constexpr int kPictures = 5;
    // The repeating star hint on the scene.
    static constexpr int kActionTagStarHint = 9968;
    // Points per second of the spark of the completion run.
    static constexpr float kSparkSpeed = 800.0f;
    static constexpr int kStarZ = 200;
    static constexpr int kLineZ = 100;
    // The lines made in one frame behind the curtain after the build (each makes its render target,
    // which on llvmpipe made all of them together the longest frame of the change).
    static constexpr int kLinesPerStep = 3;
    static constexpr const char* kFirstStarLitFile = "game/03_minigame/P009_Line/starfull.png";

    // The registered create function.
    static engine::Node* createSceneNode(void* parameter);
    // The picture the parameter stands for, 1 ... 5.
    static int pictureNumberOf(void* parameter);
    // The layout of the picture the parameter stands for.
    static std::string getLayoutFile(void* parameter);
    // Ten stars for the fifth picture, nine for every other.
    static int starCountOf(void* parameter);

    GameNumber getGameNumber() override { return GameP009Line; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onClickNextButton(engine::Node* node, QZTouchEvent* event) override;
    // What the first touch shows: the first star's lit picture and the line's lit star and ring.
    static std::vector<std::string> getFirstTouchPictures();

    // The first star's touch-able handler: the first touch lights it and opens the first line.
    bool onFirstStarTouchAble(engine::Node* node, QZTouchEvent* event);
    // The completed callback of every line.
    void onLineCompleted(engine::Node* line, QZTouchEvent* event);
    // Every 5 s the next star to reach pulses, while it exists.
    void restartStarHint();
    void runCompletion();
    void onAnimalClick(engine::Node* node, QZTouchEvent* event);

    // The star "line" + number as three digits, or null.
    QZSprite* getStarSprite(int number) const;
    const engine::Vector<LineLayer*>& getLines() const { return _lines; }
    LineLayer* getFirstLine() const { return _firstLine; }
    int getStarCount() const { return _starCount; }
    int getCompletedLines() const { return _completedLines; }
    QZSkeletonAnimation* getAnimal() const { return _animal; }
    // The spark while the completion run moves it, else null.
    engine::Node* getSpark() const { return _spark; }

  private:
    // Checks the stars and queues the lines, kLinesPerStep a frame behind the curtain (at once for
    // a scene built outside a change), then the closing of the ring; false when the layout lacks a
    // star.
    bool buildLines();
    // Lines `from` ... `to` (star numbers). Nothing once an earlier line could not be made.
    void addLines(int from, int to);
    // With every line made: closes the ring, puts the lines' pictures on the sheet and readies the
    // first star.
    void closeLines();
    // Puts the lines' pictures on one sheet, drawn in one pass a frame.
    void shareLinePictures();
    // The layout position of star `number`.
    engine::Vec2 starPoint(int number) const;
    // The spark's leg to star k (star 1 for k = N + 1), then the next leg or the end.
    void runSparkLeg(int k);
    void endCompletion();
    // The touch particle on the layout where the finger is.
    void playTouchParticle(QZTouchEvent* event);

    engine::Vector<LineLayer*> _lines;  // retained, in star order
    LineLayer* _firstLine = nullptr;    // the first of _lines
    int _starCount = 0;
    int _completedLines = 0;
    QZSkeletonAnimation* _animal = nullptr;  // in the layout, or null
    engine::Node* _spark = nullptr;          // in the layout during the completion run
};
