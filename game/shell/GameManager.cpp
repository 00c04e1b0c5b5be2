/*
 * Keeps the game state: a linked queue of commands in memory, a few plain values, and typed access
 * to the user-default store. Store access goes through one path: a key builder forms the key, a
 * read helper checks the stored text or a write helper sets it and asks for a flush, and the
 * public accessors combine the two. Photo and craft accessors add a test for the file in the
 * writable folder where a stored name alone is not enough. The queue holds raw pointers with one
 * reference each, so commands enter through pushGameCommandIntoGame and leave through
 * takeAllGameCommands, which keep those references balanced.
 */
#include "game/shell/GameManager.h"

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "components/YQSnapshotLayer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayoutTreeCache.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/GameCommand.h"
#include "game/shell/SavePhotoDialog.h"
#include "game/tables/SaveItemTemplate.h"

namespace {

const char* const kTag = "GameManager";

engine::UserDefault* store() {
    return engine::UserDefault::getInstance();
}

// Accepts plain decimal digits only: a sign, a space or a decimal point makes the text fail, and
// so does empty text, which the loop alone would let through.
bool isDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool offersScreenshot(const engine::Node* node) {
    if (dynamic_cast<const SavePhotoDialog*>(node)) return true;  // open until it has removed itself
    const auto* viewer = dynamic_cast<const YQSnapshotLayer*>(node);
    return viewer && viewer->isVisible();  // hidden once closed, kept by its scene
}

// The photo card stands in the running scene, the screenshot viewer in the scene base under it.
bool screenshotOffered() {
    const engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return false;
    // The search goes two levels down, children and their children, which covers a card directly
    // in the scene and a viewer one level below it.
    for (const engine::Node* child : running->getChildren()) {
        if (offersScreenshot(child)) return true;
        for (const engine::Node* grandchild : child->getChildren())
            if (offersScreenshot(grandchild)) return true;
    }
    return false;
}

}  // namespace

GameManager* GameManager::getInstance() {
    // The static is initialised once, by the first call, and init() has run before any caller gets
    // the pointer.
    static GameManager* instance = [] {
        auto* manager = new GameManager();  // kept for the whole run
        manager->init();
        return manager;
    }();
    return instance;
}

void GameManager::resetForTests() {
    GameManager* self = getInstance();
    // Only the memory side is reset; what the user-default store holds stays as it is.
    self->cleanAllGameCommandFromVector();
    self->_mapPosition = engine::Vec2();
    self->_lastRoom = 1;
    self->_hubEntryCounter = -1;
    self->_titleState = true;
}

// --- deferred commands ---

void GameManager::pushGameCommandIntoGame(GameCommand* command, bool clearFirst) {
    assert(command && "pushGameCommandIntoGame needs a command");
    // Where asserts are compiled out, a null command is ignored and the queue stays as it was,
    // even with clearFirst.
    if (!command) return;
    // With clearFirst the queue is emptied below, so a command that is already in it cannot end up
    // there twice and needs no search.
    if (!clearFirst) {
        for (GameCommand* queued : _commands) {
            // Queued twice, the command would become its own successor and the replay would loop.
            assert(queued != command && "a command is queued once");
            if (queued == command) {
                engine::Log::print(kTag, "a command was queued twice; the second push is ignored");
                return;
            }
        }
    }
    // Retain before clearing: the caller may hand in a command only the queue still holds.
    command->retain();
    if (clearFirst) cleanAllGameCommandFromVector();
    // The command may still carry a link from an earlier queue. As the new last one it must have
    // no successor, or a replay would run on into commands that are not queued.
    command->setNextCommand(nullptr);
    // Pushing C behind A and B links B to C; the first command of an empty queue has no
    // predecessor to link.
    if (!_commands.empty()) _commands.back()->setNextCommand(command);
    _commands.push_back(command);
}

void GameManager::cleanAllGameCommandFromVector() {
    std::vector<engine::RefPtr<GameCommand>> old = takeAllGameCommands();
    // A command that somebody else still holds must not go on pointing to a successor that is
    // released here.
    for (auto& command : old) command->setNextCommand(nullptr);
    // `old` releases them here, after the queue is already empty, so a destructor that looks at the
    // queue finds it consistent.
}

std::vector<engine::RefPtr<GameCommand>> GameManager::takeAllGameCommands() {
    std::vector<GameCommand*> taken;
    // The member is emptied before any reference changes hands, so the queue is never seen half
    // taken.
    taken.swap(_commands);
    std::vector<engine::RefPtr<GameCommand>> held;
    held.reserve(taken.size());
    for (GameCommand* command : taken) {
        // The new reference has to come first: in the other order the count could reach zero and
        // destroy the command between the two lines.
        held.emplace_back(command);  // the RefPtr takes its own reference ...
        command->release();          // ... and the queue's one goes
    }
    return held;
}

std::string GameManager::getLastRoomNodeName() const {
    return QZUtils::stringAddInt("room", _lastRoom, 3);
}

// --- resources ---

std::string GameManager::getAtlasSavePath() const {
    return QZUtils::getWritableFolderPath(nullptr);
}

void GameManager::removeUnusedDataAndTexture() {
    QZSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    QZLayoutTreeCache::getInstance()->releaseUnused();
    // A list's touch can end under the card or the viewer (it began before they opened, another
    // finger pressed the camera): their share, e-mail and album buttons would then find nothing.
    if (screenshotOffered()) {
        engine::Log::print(kTag,
                           "removeUnusedDataAndTexture: the last screenshot is kept while the photo "
                           "card or the screenshot viewer offers it");
    } else {
        QZUtils::releaseLastScreenShot();
    }
    // Comes last, so that the references dropped by the steps above are already gone when the
    // engine's caches are purged.
    engine::Director::getInstance()->purgeCachedData();
}

void GameManager::removeUnusedDataAndTextureNotScreenShot() {
    QZSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    QZLayoutTreeCache::getInstance()->releaseUnused();
    engine::Director::getInstance()->purgeCachedData();
}

// --- typed reads and writes ---

bool GameManager::readBool(const std::string& key) {
    // Read as text so that a missing, a valid and a damaged value can be told apart. "1" and "0"
    // are flags as well; "yes" would be logged and read as false.
    const std::string text = store()->getStringForKey(key);
    if (text.empty()) return false;  // missing
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    engine::Log::print(kTag, "user default \"%s\" holds \"%s\", not a flag; read as false", key.c_str(),
                       text.c_str());
    return false;
}

int GameManager::readCount(const std::string& key) {
    const std::string text = store()->getStringForKey(key);
    if (text.empty()) return 0;  // missing
    // A negative number fails this test because of its minus sign, so a stored "-5" is logged and
    // read as 0.
    if (isDigits(text)) {
        // strtol sets errno on overflow but does not clear it on success, so an old error would
        // spoil a good value.
        errno = 0;
        const long value = std::strtol(text.c_str(), nullptr, 10);
        // Where long has 64 bits, "3000000000" parses without an error and is turned away by the
        // comparison with the largest int; where it has 32 bits, errno reports it.
        if (errno == 0 && value <= 0x7fffffffL) return static_cast<int>(value);
    }
    engine::Log::print(kTag, "user default \"%s\" holds \"%s\", not a count; read as 0", key.c_str(),
                       text.c_str());
    return 0;
}

// Checks the form of the name only, not whether the file exists. A stored "a/b.png" is read as
// empty, but the stored value itself is not changed.
std::string GameManager::readFileName(const std::string& key) {
    std::string name = store()->getStringForKey(key);
    // Names are appended to the writable folder and such files get deleted: a name that leaves the
    // folder can only be damage, and must not reach the file system.
    if (name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos) {
        engine::Log::print(kTag, "user default \"%s\" holds \"%s\", not a file name; read as empty",
                           key.c_str(), name.c_str());
        return std::string();
    }
    return name;
}

void GameManager::writeBool(const std::string& key, bool value) {
    store()->setBoolForKey(key, value);
    store()->flushSoon();
}

void GameManager::writeInt(const std::string& key, int value) {
    store()->setIntegerForKey(key, value);
    store()->flushSoon();
}

void GameManager::writeString(const std::string& key, const std::string& value) {
    store()->setStringForKey(key, value);
    store()->flushSoon();
}

bool GameManager::savedFileExists(const std::string& fileName) const {
    // An empty name would test the writable folder itself.
    return !fileName.empty() && engine::FileUtils::getInstance()->isFileExist(getAtlasSavePath() + fileName);
}

// Returns -1 rather than 0 for "no number", because "_000" is a valid ending that gives 0. An
// empty key is an ordinary case and is not logged.
int GameManager::itemNumber(const std::string& itemKey, const std::string& what) {
    if (itemKey.empty()) return -1;
    const size_t underscore = itemKey.rfind('_');
    // At most three characters are taken, so "dress_0123" gives "012" and the rest is ignored,
    // while "dress_12" gives two characters and is refused below.
    const std::string digits =
        underscore == std::string::npos ? std::string() : itemKey.substr(underscore + 1, 3);
    if (digits.size() != 3 || !isDigits(digits)) {
        engine::Log::print(kTag, "%s \"%s\" has no three-digit number after its last \"_\"", what.c_str(),
                           itemKey.c_str());
        return -1;
    }
    // atoi reads decimal whatever the leading zeros, so "012" is 12 and not an octal number.
    return std::atoi(digits.c_str());
}

// --- dressed state ---

void GameManager::setMakeUpItemKey(const std::string& kindName, const std::string& itemKey) {
    writeString(makeUpKey(kindName), itemKey);
    removeUnusedDataAndTexture();
}

std::string GameManager::getMakeUpItemKeyFromName(const std::string& kindName) {
    return store()->getStringForKey(makeUpKey(kindName));
}

int GameManager::getDressUpIndexFromKey(const std::string& itemKey) const {
    const int number = itemNumber(itemKey, "item key");
    // Callers here cannot tell a key ending in "_000" from one without a number: both give 0.
    return number < 0 ? 0 : number;
}

// --- party-room choices ---

void GameManager::saveP005ItemWhenChoosed(const std::string& placeName, const std::string& itemKey) {
    writeString(p005SaveKey(placeName), itemKey);
}

std::string GameManager::getP005SaveItemKey(const std::string& placeName) {
    return store()->getStringForKey(p005SaveKey(placeName));
}

bool GameManager::findDiyPictureIsUsed(int kind, int slot) {
    const std::string key = p005SaveKey(getDiySaveTypeName(kind));
    const int number = itemNumber(store()->getStringForKey(key), "party-room choice under \"" + key + "\":");
    // Item number 5 stands for slot 3. The first test keeps out the -1 of a missing or damaged
    // choice, which would otherwise match slot -3.
    return number >= 0 && number - 2 == slot;
}

bool GameManager::getDiyFileIsNeedPlayParticleWithIndex(int kind, int slot) {
    return readBool(playDiyParticleKey(kind, slot));
}

void GameManager::setDiyFileIsNeedPlayParticleWithIndex(int kind, int slot, bool value) {
    writeBool(playDiyParticleKey(kind, slot), value);
}

// --- daily-bonus gifts ---

void GameManager::saveDailBonusGift(int day) {
    // The gift and its animation have separate keys for each day, so setting one flag leaves the
    // other alone. This class only sets them to true; a day never stored reads as false.
    writeBool(dailyBonusGiftKey(day), true);
}

bool GameManager::getDailBonusGiftHaved(int day) {
    return readBool(dailyBonusGiftKey(day));
}

bool GameManager::getDailBonusHavedPlayedGetAni(int day) {
    return readBool(playGetGiftAniKey(day));
}

void GameManager::setHavedPlayGetGiftAni(int day) {
    writeBool(playGetGiftAniKey(day), true);
}

// --- photos ---

std::string GameManager::getSavePhotosFileFromIndex(int slot) {
    return readFileName(photosKey(slot));
}

std::string GameManager::getShowPhotosFileFromIndex(int frame) {
    return readFileName(showPhotosKey(frame));
}

void GameManager::setSavePhotosFileWithKey(const std::string& slotKey, const std::string& fileName) {
    // The key is stored under as given, so a caller has to check for the empty result of
    // findNoneSavePhotosKey before it comes here.
    writeString(slotKey, fileName);
}

int GameManager::getSavePhotosFileNum() {
    int count = 0;
    // A damaged name is read as empty and so is not counted. Good names in slots 1, 2 and 5 give
    // 3.
    for (int k = 1; k <= kPhotoSlotCount; ++k) count += getSavePhotosFileFromIndex(k).empty() ? 0 : 1;
    return count;
}

int GameManager::getShowPhotosFileNum() {
    int count = 0;
    for (int k = 1; k <= kPhotoSlotCount; ++k) count += getShowPhotosFileFromIndex(k).empty() ? 0 : 1;
    return count;
}

bool GameManager::exitPhotosWithAlbumicon() {
    // Goes by stored names, so a photo whose file has disappeared still counts; the wall is looked
    // at only when no slot holds a name.
    return getSavePhotosFileNum() > 0 || getShowPhotosFileNum() > 0;
}

std::string GameManager::findNoneSavePhotosKey() {
    for (int k = 1; k <= kPhotoSlotCount; ++k) {
        // A slot whose file is gone is free again although getSavePhotosFileNum still counts it,
        // so that count can be 6 while a key is returned here. If the file of slot 1 is missing,
        // the answer is "photos1" even when later slots are empty.
        if (!savedFileExists(getSavePhotosFileFromIndex(k))) return photosKey(k);
    }
    return std::string();
}

bool GameManager::putSavePhotosIntoShowPhotos(int from, int to) {
    const std::string name = getSavePhotosFileFromIndex(from);
    // An empty slot must not get as far as deleting the frame's photo.
    if (!savedFileExists(name)) return false;
    const std::string old = getShowPhotosFileFromIndex(to);
    // A frame already naming this very file keeps it: deleting it would lose the photo being hung.
    if (old != name && savedFileExists(old))
        engine::FileUtils::getInstance()->removeFile(getAtlasSavePath() + old);
    // The frame gets the name before the slot loses it, so at every moment at least one key names
    // the photo.
    writeString(showPhotosKey(to), name);
    writeString(photosKey(from), std::string());
    return true;
}

int GameManager::getPhotosSum() {
    return readCount(photosSumKey());
}

void GameManager::setPhotosSum(int count) {
    writeInt(photosSumKey(), count);
}

// --- saved crafts ---

std::string GameManager::getSavedCraftFileName(int kind, int slot) {
    const std::string key = savedCraftKey(kind, slot);
    // A kind without a table row has an empty key. It is kept away from the store, where all such
    // kinds would share one entry.
    return key.empty() ? std::string() : readFileName(key);
}

void GameManager::setSavedCraftFileName(int kind, int slot, const std::string& fileName) {
    const std::string key = savedCraftKey(kind, slot);
    // For a kind without a row the write is dropped; the log line from the key lookup is the only
    // sign of it.
    if (!key.empty()) writeString(key, fileName);
}

int GameManager::getSavedCraftSum(int kind) {
    const std::string key = savedCraftSumKey(kind);
    return key.empty() ? 0 : readCount(key);
}

void GameManager::setSavedCraftSum(int kind, int count) {
    const std::string key = savedCraftSumKey(kind);
    if (!key.empty()) writeInt(key, count);
}

std::string GameManager::getFileFromUserSavedWithTypeAndIndex(int kind, int slot) {
    const std::string name = getSavedCraftFileName(kind, slot);
    // Unlike getSavedCraftFileName this gives a full path and tests the file, so a name left
    // behind by a deleted file comes back as empty.
    return savedFileExists(name) ? getAtlasSavePath() + name : std::string();
}

// --- keys ---

std::string GameManager::photosKey(int slot) {
    // The last argument is the smallest number of digits: 1 adds no zeros, where the 3 used for
    // the room node turns 5 into "005".
    return QZUtils::stringAddInt("photos", slot, 1);
}

std::string GameManager::showPhotosKey(int frame) {
    return QZUtils::stringAddInt("showPhotos", frame, 1);
}

std::string GameManager::playDiyParticleKey(int kind, int slot) {
    // The joined temporary string lives until the end of the full expression, so the pointer from
    // c_str() stays valid during the call.
    return QZUtils::stringAddInt((std::string("P005PlayDiyPar") + getDiySaveTypeName(kind)).c_str(), slot, 1);
}

std::string GameManager::dailyBonusGiftKey(int day) {
    return QZUtils::stringAddInt("dailyBonusGift", day, 1);
}

std::string GameManager::playGetGiftAniKey(int day) {
    return QZUtils::stringAddInt("playGetGiftAni", day, 1);
}

namespace {

// The picture prefix of a craft kind ("dream", "snowman", ...), empty with a log line without a row.
std::string craftPrefix(int kind) {
    const SaveItemTemplate* row = ConfigDataTemplate<SaveItemTemplate>::Tem(getDiySaveTypeTableKey(kind));
    if (!row) {
        engine::Log::print(kTag, "craft kind %d has no saved-craft row; no slots", kind);
        return std::string();
    }
    // A row with an empty saveName has the same effect on the key builders as a missing row, but
    // without the log line.
    return row->saveName;
}

}  // namespace

std::string GameManager::savedCraftKey(int kind, int slot) {
    const std::string prefix = craftPrefix(kind);
    // The prefix "dream" and slot 3 give "dream3".
    return prefix.empty() ? std::string() : QZUtils::stringAddInt(prefix.c_str(), slot, 1);
}

std::string GameManager::savedCraftSumKey(int kind) {
    const std::string prefix = craftPrefix(kind);
    // The prefix "dream" gives "dreamSum", which cannot clash with a slot key because those end in
    // a number.
    return prefix.empty() ? std::string() : prefix + "Sum";
}
