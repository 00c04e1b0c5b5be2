#pragma once
// The snowman store: the one place that writes and reads snowman description files, assembles a
// snowman skeleton from a description and plays the snowman's click reaction. It exists once for
// the whole run and holds the description read or loaded last (eight MarkDeco part records in
// storage order) and the file name of the wand effect last put on the snowman (memory only).
//
// A description file is "<writable folder>snowmanInfoNNN.xml" (NNN the three-digit slot: 7 the
// current snowman, 1 ... 6 the saved snowman crafts; slot 0 or less is the default snowman and has
// no file). Its root "snowmanNNN" holds the eight parts in storage order, each holding the texts
// name, posX, posY ("%f"), index ("%d"), isPlaced (1 / 0) and key, read back by position alone.
// Files are replaced whole (a temporary file renamed over the old one), so a kill during a write
// leaves the old description or the new one. The writes run on the file writer's worker
// (engine::FileWriteQueue), off the frame thread: every read here takes the text of a write still
// on its way before the file's, so the next scene reads the snowman just written.
//
// Storage order: 0 hat, 1 eyes, 2 nose, 3 mouth, 4 scarf, 5 cloth, 6 left hand ("handzuo"),
// 7 right hand ("handyou"). Eyes, nose and mouth are nodes bound to the snowman's bones; the other
// parts become pictures of the slots of their names. Main thread only.

#include <array>
#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "game/widgets/MarkDeco.h"

namespace engine {
class Node;
}
class QZSkeletonAnimation;
class QZTouchEvent;

class CreateSnowman : public engine::Ref {
  public:
    static constexpr int kPartCount = 8;
    // The slot of the snowman being built or shown now.
    static constexpr int kCurrentSlot = 7;
    static constexpr const char* kSkeletonFile = "game/skeleton/p003/snowman/snowman";

    // Created on first use and never released.
    static CreateSnowman* getInstance();
    // Tests: the records back to their first state, no snowman, no wand effect.
    static void resetForTests();

    ~CreateSnowman() override;
    // The eight empty part records (no name, position (0, 0), index -1, nothing placed).
    bool init();

    // The part element name, which is also the key prefix of the part's item rows ("P003_hat_" ...
    // "P003_hand_"), and the part name, which is the bone or slot it attaches to ("hat" ...
    // "handyou"); "" outside 0 ... 7.
    static const char* partElementName(int position);
    static const char* partName(int position);
    // The writable folder + "snowmanInfo" + three-digit slot + ".xml".
    static std::string snowmanFilePath(int slot);

    // Writes the eight records, in the given order, as the slot's file (key = element name + the
    // three-digit index + 1, or + "002" for index -1; never the records' own key), then prints the
    // document to standard output. The file is written on the writer's worker; reads here see the
    // new description at once. False (logged) when a record is missing, nothing queued; a write
    // that fails on the worker is logged there and leaves the old file untouched.
    bool writeSnowmanInfo(const MarkDeco* const parts[kPartCount], int slot);
    // Fills the singleton's records from the slot's file (or from a write of it still on its way),
    // then writes the file back indented, through the writer's worker (a file that already reads
    // as its indented copy byte for byte is left as it is).
    // False (logged), records and file unchanged, when the file is missing or unreadable, has no
    // root "snowmanNNN", or lacks any of the 8 x 6 value elements or their texts.
    bool readSnowmanInfo(int slot);
    // The snowman of a slot (slot <= 0: the default snowman, loaded into the records): the skeleton
    // looping "aniIdle" on track 0, each placed part built and attached. Autoreleased and not added
    // anywhere: the caller adds it to its scene. Null (logged) when slot > 0 and its file cannot be
    // read, or when the skeleton cannot be loaded; the snowman built before stays the snowman then.
    // The snowman built last carries a watch as its engine user object (the store forgets it when
    // it is destroyed): do not replace that object.
    QZSkeletonAnimation* createSnowmanByXML(int slot);
    // Queues on the layout preloader what createSnowmanByXML(slot) loads: the snowman skeleton,
    // the pictures of its placed parts and the skeletons of its skeleton parts. A slot whose file
    // is missing or cannot be read gets the default snowman's, which a caller then builds instead.
    // Reads the file only: neither the records nor the file change. Main thread.
    static void preloadSnowman(int slot);
    // Loads the default snowman into the records: the part names, the keys "P003_hat_003",
    // "P003_eyes_004", "P003_nose_004", "P003_mouth_008", "P003_scarf_004", "P003_cloth_002",
    // "P003_handL_004", "P003_hand_004", all placed with the index of their key; positions stay.
    void loadDefaultSnowman();
    // Creates the node of one part from its record's key (a picture for drag type 0; a skeleton
    // playing "aniIdle" every 6 s for type 1) as the record's node, not yet parented. A key
    // without an item row or of another type leaves the record without a node (logged).
    void createBody(int position);
    // Attaches one part's node to the snowman built last: eyes, nose and mouth are bound to their
    // bones and added to the skeleton; the other parts' pictures become their slots' pictures and
    // their records keep no node. Nothing for a position outside 0 ... 7 or a record without a node;
    // a part that cannot be attached is dropped (logged).
    void bindBodyToSnowman(int position);
    // The click reaction on the snowman built last: "aniClick" once, then "aniIdle" looping, and
    // with sound "P003:026". With a touch, only when its point lies in `node`'s box narrowed by 200
    // on the left, 150 on the right and 200 at the top. Nothing while no snowman is built.
    void playClickSnowManAni(engine::Node* node, QZTouchEvent* touch, bool withSound);
    // The click callback of a built snowman: the reaction with sound, at most once per 1200 ms.
    void onClickSnowman(engine::Node* node, QZTouchEvent* touch);

    // The snowman built last while it exists; null before the first build and after it is gone.
    QZSkeletonAnimation* getSnowman() const { return _snowman; }
    // Called when a built snowman is destroyed: forgets it (and its part nodes) if it is the one
    // built last.
    void forgetSnowman(const QZSkeletonAnimation* snowman);
    // Owned by the store; null outside 0 ... 7.
    MarkDeco* getPart(int position) const;
    // The eight records in storage order (for writeSnowmanInfo).
    std::array<MarkDeco*, kPartCount> getParts() const;
    const std::string& getWandEffect() const { return _wandEffect; }
    void setWandEffect(const std::string& file) { _wandEffect = file; }

  private:
    CreateSnowman() = default;

    QZSkeletonAnimation* _snowman = nullptr;  // not retained; see forgetSnowman
    std::array<std::unique_ptr<MarkDeco>, kPartCount> _parts;
    std::string _wandEffect;
};
