#pragma once
// The game state: the queue of deferred commands one scene leaves for the next, the values the hub
// keeps across scene changes, and the accessors of the game state persisted in the user-default
// store. This class fixes the user-default keys of the game state for the whole game: photo
// slots, saved crafts and their counters, the dressed state, the party-room choices and the
// daily-bonus gifts. Every write is in the store at once and asks the store's worker to flush it
// (UserDefault::flushSoon): the file's write and fsync never hold up a frame.
//
// Reads never fail: a missing key gives its default (the empty text, 0 or false), and so does a
// damaged value (a flag that is not a bool, a counter that is not a number, a file name with a
// folder in it), with a log line naming the key. Numbers in keys are plain decimal ("photos3",
// "dailyBonusGift12"). Main thread only.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"
#include "game/shell/DiySaveType.h"

class GameCommand;

class GameManager : public engine::Ref {
  public:
    // Photo slots and photo-wall frames are numbered 1 ... kPhotoSlotCount.
    static constexpr int kPhotoSlotCount = 6;

    // Created on first use and kept for the whole run.
    static GameManager* getInstance();
    // Tests: empties the queue and puts the in-memory values back to their launch state.
    static void resetForTests();

    bool init() { return true; }

    // --- deferred commands ---
    // Appends and retains `command`, linking it behind the last queued one; with clearFirst the
    // queue is emptied first. A command is queued at most once.
    void pushGameCommandIntoGame(GameCommand* command, bool clearFirst);
    // Releases every queued command (unlinking them first) and empties the queue. Safe to call from
    // inside a queued command's own code only when something else still holds that command.
    void cleanAllGameCommandFromVector();
    bool isExistGameCommand() const { return !_commands.empty(); }
    // The command a replay starts with, or null.
    GameCommand* getFirstGameCommand() const { return _commands.empty() ? nullptr : _commands.front(); }
    // Empties the queue and hands its commands, still linked and each holding one reference, to
    // the caller. The end of a replay uses it so that the callback it runs may queue new commands
    // and the finishing command stays alive until the caller lets go.
    std::vector<engine::RefPtr<GameCommand>> takeAllGameCommands();

    // --- values the hub keeps across scene changes ---
    // Position of the hub's map layout when a room was opened; (0, 0) at launch.
    const engine::Vec2& getMapPosition() const { return _mapPosition; }
    void setMapPosition(const engine::Vec2& position) { _mapPosition = position; }
    // Number of the hub room last opened (1 at launch); stars fly from its "room" node.
    int getLastRoom() const { return _lastRoom; }
    void setLastRoom(int room) { _lastRoom = room; }
    // The node name of the last room: "room" + three digits ("room005").
    std::string getLastRoomNodeName() const;
    // Counted up by the hub at each entry; -1 at launch.
    int getHubEntryCounter() const { return _hubEntryCounter; }
    void setHubEntryCounter(int count) { _hubEntryCounter = count; }
    // The hub starts in its title state while this is set; true at launch.
    bool isTitleState() const { return _titleState; }
    void setTitleState(bool title) { _titleState = title; }

    // --- resources ---
    // The writable folder, ending in "/"; stored file names are appended to it as they are.
    std::string getAtlasSavePath() const;
    // Drops unused skeleton data, releases the last screenshot and purges the engine's caches.
    // The lists call it at every touch and click: while the photo card or a shown screenshot
    // viewer stands in the running scene, whose buttons share and save that screenshot, it is
    // kept (logged) and released by a later call.
    void removeUnusedDataAndTexture();
    // The same, keeping the last screenshot.
    void removeUnusedDataAndTextureNotScreenShot();

    // --- dressed state ("makeup" + kind name: "acc", "cappa", "crown", "dress", "glove", "hair") ---
    // Stores the item key (empty: nothing worn), then drops unused resources.
    void setMakeUpItemKey(const std::string& kindName, const std::string& itemKey);
    std::string getMakeUpItemKeyFromName(const std::string& kindName);
    // The number in the three characters after the key's last "_" ("P001_dress_012" gives 12);
    // 0 for an empty key, and 0 with a log line when those characters are not three digits.
    int getDressUpIndexFromKey(const std::string& itemKey) const;

    // --- party-room choices ("P005Save" + place name; the craft places use the kind names) ---
    void saveP005ItemWhenChoosed(const std::string& placeName, const std::string& itemKey);
    std::string getP005SaveItemKey(const std::string& placeName);
    // Whether the party room shows craft slot `slot` of `kind`: its chosen item key's number minus
    // 2 is the slot (item 1 is "none", item 2 the plain decoration).
    bool findDiyPictureIsUsed(int kind, int slot);
    // A new craft in that slot still waits for its particle announcement in the party room.
    bool getDiyFileIsNeedPlayParticleWithIndex(int kind, int slot);
    void setDiyFileIsNeedPlayParticleWithIndex(int kind, int slot, bool value);

    // --- daily-bonus gifts, by day ---
    void saveDailBonusGift(int day);
    bool getDailBonusGiftHaved(int day);
    bool getDailBonusHavedPlayedGetAni(int day);
    void setHavedPlayGetGiftAni(int day);

    // --- photos ("photos" + slot: taken photos; "showPhotos" + frame: photos on the wall) ---
    std::string getSavePhotosFileFromIndex(int slot);
    std::string getShowPhotosFileFromIndex(int frame);
    // Stores a taken photo's file name under a slot key from findNoneSavePhotosKey().
    void setSavePhotosFileWithKey(const std::string& slotKey, const std::string& fileName);
    // Slots holding a name, whether or not its file still exists.
    int getSavePhotosFileNum();
    int getShowPhotosFileNum();
    // True when a photo is taken or hung: the hub then shows its album icon.
    bool exitPhotosWithAlbumicon();
    // The first slot key whose name is empty or whose file is gone; empty when all six are used.
    std::string findNoneSavePhotosKey();
    // Hangs the photo of slot `from` on frame `to`: deletes the frame's old file, stores the name
    // under the frame and empties the slot. False, changing nothing, when the slot names no
    // existing file.
    bool putSavePhotosIntoShowPhotos(int from, int to);
    // Photos taken so far ("photosSum", 0 at first launch).
    int getPhotosSum();
    void setPhotosSum(int count);

    // --- saved crafts (table prefix + slot: file name; prefix + "Sum": crafts saved so far) ---
    // The stored file name of a craft slot; empty for a kind without a table row.
    std::string getSavedCraftFileName(int kind, int slot);
    void setSavedCraftFileName(int kind, int slot, const std::string& fileName);
    int getSavedCraftSum(int kind);
    void setSavedCraftSum(int kind, int count);
    // Writable folder + the slot's file name when that file exists, else empty.
    std::string getFileFromUserSavedWithTypeAndIndex(int kind, int slot);

    // The file name stored under any picture key; empty (logged) for one that would leave the
    // writable folder ("/", "\\", "." or "..").
    static std::string readFileName(const std::string& key);

    // --- the keys (for the writers in other parts of the game and for tests) ---
    static std::string photosKey(int slot);
    static std::string showPhotosKey(int frame);
    static const char* photosSumKey() { return "photosSum"; }
    static std::string makeUpKey(const std::string& kindName) { return "makeup" + kindName; }
    static std::string p005SaveKey(const std::string& placeName) { return "P005Save" + placeName; }
    static std::string playDiyParticleKey(int kind, int slot);
    static std::string dailyBonusGiftKey(int day);
    static std::string playGetGiftAniKey(int day);
    // The slot key (prefix + slot) and the counter key (prefix + "Sum") of a craft kind, from the
    // saved-craft table; empty with a log line for a kind without a row.
    static std::string savedCraftKey(int kind, int slot);
    static std::string savedCraftSumKey(int kind);

    // The count stored under `key`: 0 when missing, and 0 with a log line naming the key when the
    // stored text is not a count (so a damaged counter is written anew from 0).
    static int readCount(const std::string& key);

  private:
    GameManager() = default;

    // Typed reads that check the stored text; damaged values are logged and read as the default.
    static bool readBool(const std::string& key);
    static void writeBool(const std::string& key, bool value);
    static void writeInt(const std::string& key, int value);
    static void writeString(const std::string& key, const std::string& value);
    // True when `fileName` is not empty and names an existing file in the writable folder.
    bool savedFileExists(const std::string& fileName) const;
    // The number in the three characters after the last "_" of a stored item key, or -1 (logged
    // when the key is not empty).
    static int itemNumber(const std::string& itemKey, const std::string& what);

    std::vector<GameCommand*> _commands;  // each retained once
    engine::Vec2 _mapPosition;
    int _lastRoom = 1;
    int _hubEntryCounter = -1;
    bool _titleState = true;
};
