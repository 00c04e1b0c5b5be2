/*
 * Plays the game from a script by stepping engine frames and feeding touches and keys through the
 * GL view. Every gesture comes down to touch(), which hands points to the view, and step(), which
 * runs a frame. The waits alternate a predicate with step() and report through fail() when time
 * runs out, while the scene and panel helpers supply those predicates and look nodes up again at
 * each check. A sound recorder is polled after every frame, touch and back key, comparing effect
 * ids with the ones it saw last, so its baseline must be read before the first frame.
 */
#include "support/PlayDriver.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/render/TextureCache.h"
#include "framework/base/QZBase.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/lists/QZScrollLayer.h"
#include "framework/lists/QZVScrollLayer.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZLayer.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PBase.h"
#include "game/tables/ConfigDataTemplate.h"
#include "game/tables/SoundTemplate.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"
#include "game/widgets/ScrollMenuItem.h"
#include "support/PlayJavaSide.h"

namespace testing_support {

using engine::Director;
using engine::Node;
using engine::Vec2;

namespace {

// The sound table's groups; every key of the table lies in one of them.
const char* const kSoundGroups[] = {"Common", "BGM",  "Home", "P001", "P002", "P003", "P004", "P005", "P006",
                                    "P007",   "P008", "P009", "P010", "P011", "P012", "P013", "P014"};

// Climbs from the node to the root and stops at the first disabled QZBase. Nodes of other classes
// are passed over, and a null node gives true, so callers test for null first.
bool enabledChain(Node* node) {
    for (Node* n = node; n; n = n->getParent()) {
        if (auto* base = dynamic_cast<QZBase*>(n))
            if (!base->isEnabled()) return false;
    }
    return true;
}

}  // namespace

// --- SoundRecorder ---

void SoundRecorder::start() {
    // The keys are gathered once. A later start() only renews the baseline ids and leaves the log
    // and the music list as they are; clear() empties the log alone.
    if (_keys.empty()) {
        for (const char* group : kSoundGroups)
            for (const SoundTemplate* row : *ConfigDataTemplate<SoundTemplate>::Lis(group))
                _keys.push_back(row->key);
    }
    _lastEffect.clear();
    for (const std::string& key : _keys) {
        const auto* param = Common::sound.findConParam(key);
        _lastEffect[key] = param ? param->effectId : -1;
    }
    _lastMusicId = QZUtils::getBackgroundMusicId();
}

// Compares each key's current effect id with the one stored at the last poll. Ids going 7, 7, 9,
// -1, 12 after a baseline of 7 log the key twice, at 9 and at 12. Two starts of one key between
// polls count once, and keys that start within the same poll are logged in table order.
void SoundRecorder::poll() {
    for (const std::string& key : _keys) {
        const auto* param = Common::sound.findConParam(key);
        const int id = param ? param->effectId : -1;
        int& last = _lastEffect[key];
        // The controller's reset at a scene change drops the key's state (id back to -1); ids are
        // never reused, so any other change is a new start.
        if (id != last && id >= 0) _log.push_back(key);
        last = id;
    }
    // The same comparison for music: a track that keeps its id is logged once, and a stop (a
    // negative id) is stored but not logged.
    const int music = QZUtils::getBackgroundMusicId();
    if (music != _lastMusicId && music >= 0)
        _music.push_back(engine::AudioEngine::getInstance()->getFile(music));
    _lastMusicId = music;
}

int SoundRecorder::count(const std::string& key) const {
    return static_cast<int>(std::count(_log.begin(), _log.end(), key));
}

// --- PlayDriver ---

PlayDriver::PlayDriver(PlayJavaSide* java) : _java(java) {
    // The message goes in as an argument to "%s", so a percent sign in a node name is not read as
    // a format.
    _fail = [](const std::string& message) { engine::Log::print("play", "%s", message.c_str()); };
    _sounds.start();
}

// Only counts and reports; it does not end the script, so each caller returns its own false or
// null afterwards.
void PlayDriver::fail(const std::string& message) {
    ++_failures;
    if (_fail) _fail(message);
}

void PlayDriver::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (_frameStep) {
            _frameStep(kFrame);
        } else {
            Director::getInstance()->stepFrame(kFrame);
        }
        // Polled inside the loop, so a key that starts in one frame and again in the next is
        // logged twice even during a long step(n).
        _sounds.poll();
        ++_framesSinceInput;
    }
}

void PlayDriver::wait(float seconds) {
    // The small subtraction absorbs float error: a quotient of 30.0001 becomes 29.9991 and rounds
    // up to 30 frames, not 31. A real fraction still rounds up, so 0.51 s (30.6) runs 31 frames,
    // and 0 s runs none.
    const int frames = static_cast<int>(std::ceil(seconds / kFrame - 1e-3f));
    step(std::max(frames, 0));
}

namespace {

// The layout preloader's workers and the texture cache's decoders run in real time while a wait's
// frames run on the engine clock as fast as they can be stepped, so on a loaded machine a change's
// preloads can outlast any number of engine seconds.
bool backgroundLoadsPending() {
    return QZLayerJsonPreload::getInstance()->getTaskCount() > 0 ||
           engine::TextureCache::getInstance()->getPendingAsyncCount() > 0;
}

}  // namespace

// With a timeout of 10 s this makes up to 601 checks around 600 frames. A timeout of 0 still
// checks once, before any frame is run.
bool PlayDriver::waitUntilOrNot(const Predicate& done, float timeout) {
    const int frames = static_cast<int>(std::ceil(timeout / kFrame));
    for (int i = 0; i <= frames; ++i) {
        if (done()) return true;
        // The last pass checks without stepping, so the state left by the final frame is judged
        // too.
        if (i < frames) step();
    }
    // Past the timeout, frames that only wait for those loads do not count, up to a minute of real
    // time, so that a wait fails on what the game does and not on how busy the machine is.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The predicate is checked after each extra frame, so it still gets its chance in the frame
    // where the last load finishes.
    while (backgroundLoadsPending() && std::chrono::steady_clock::now() < giveUp) {
        step();
        if (done()) return true;
    }
    return false;
}

// The condition waited for is also the one that extends a wait, so loads still pending at the
// timeout get the extra real time as well.
bool PlayDriver::waitForPreloads(const std::string& what, float timeout) {
    return waitUntil([] { return !backgroundLoadsPending(); }, timeout, what);
}

// The scene number and curtain in the message are read after the wait has failed, so they describe
// where the game got stuck. Scene 0 means that no scene layer was found.
bool PlayDriver::waitUntil(const Predicate& done, float timeout, const std::string& what) {
    if (waitUntilOrNot(done, timeout)) return true;
    char seconds[32];
    std::snprintf(seconds, sizeof(seconds), "%.1f", static_cast<double>(timeout));
    fail("timed out after " + std::string(seconds) + " s waiting for " + what + " (scene " +
         std::to_string(static_cast<int>(sceneNumber())) + (curtain() ? ", curtain down" : "") + ")");
    return false;
}

// Phase 0 is began, 1 is moved and anything else is ended. The ids and points are parallel lists,
// one entry per finger.
void PlayDriver::touch(int phase, const std::vector<int>& ids, const std::vector<Vec2>& points) {
    engine::GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) {
        fail("no GL view to touch");
        return;
    }
    std::vector<Vec2> screen;
    for (const Vec2& p : points) screen.push_back(view->glToScreen(p));
    static const char* const kPhases[] = {"began", "moved", "ended"};
    char input[64];
    // Only the first finger's point goes into the record, even for a multi-touch.
    std::snprintf(input, sizeof(input), "%s %.0f,%.0f", kPhases[std::min(phase, 2)],
                  points.empty() ? 0.0 : static_cast<double>(points.front().x),
                  points.empty() ? 0.0 : static_cast<double>(points.front().y));
    _lastInput = input;
    _framesSinceInput = 0;
    // The clocks enclose only the view's handling, which keeps the point conversion and the sound
    // poll out of the input time.
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMs();
    switch (phase) {
        case 0:
            view->handleTouchesBegin(ids, screen);
            break;
        case 1:
            view->handleTouchesMove(ids, screen);
            break;
        default:
            view->handleTouchesEnd(ids, screen);
            break;
    }
    _inputTime.wallMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
    _inputTime.threadCpuMs += threadCpuMs() - cpuStart;
    _sounds.poll();
}

// Reading resets the total, so each touch is reported to one caller only.
PlayDriver::InputTime PlayDriver::takeInputTime() {
    const InputTime taken = _inputTime;
    _inputTime = InputTime();
    return taken;
}

// Only the difference between two readings on the same thread is useful. A reading of 2 s and
// 500000000 ns gives 2500 ms.
double PlayDriver::threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Takes two frames: one with the finger down, and one after the release so that what the tap
// started can run before the caller's next check.
void PlayDriver::tapAt(const Vec2& world) {
    touch(0, {1}, {world});
    step();
    touch(2, {1}, {world});
    step();
}

// True means that the touch was sent, not that the node took it. Visibility is not checked here,
// and whatever lies at that point receives the tap.
bool PlayDriver::tap(Node* node, const std::string& what) {
    if (!node) {
        fail("nothing to tap: " + what);
        return false;
    }
    tapAt(centreOf(node));
    return true;
}

bool PlayDriver::tap(const std::string& name) {
    return tap(find(name), "\"" + name + "\"");
}

// Starts at step 1 because the caller has already touched `from`, and ends with t = 1 at `to`. For
// 0.5 s that is 30 moves; for 0 s it is a single move straight to `to`.
void PlayDriver::moveLine(const Vec2& from, const Vec2& to, float seconds) {
    const int moves = std::max(1, static_cast<int>(std::lround(seconds / kFrame)));
    for (int i = 1; i <= moves; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        touch(1, {1}, {from + (to - from) * t});
        step();
    }
}

void PlayDriver::dragAt(const Vec2& from, const Vec2& to, float seconds, float hold) {
    touch(0, {1}, {from});
    step();
    moveLine(from, to, seconds);
    wait(hold);
    touch(2, {1}, {to});
    step();
}

// Each leg starts where the last one ended, so two stops at 0.5 s take 60 moves under one touch.
// With no stops it amounts to a tap at `from`.
void PlayDriver::dragThrough(const Vec2& from, const std::vector<Vec2>& stops, float seconds, float hold) {
    touch(0, {1}, {from});
    step();
    Vec2 at = from;
    for (const Vec2& stop : stops) {
        moveLine(at, stop, seconds);
        wait(hold);
        at = stop;
    }
    touch(2, {1}, {at});
    step();
}

bool PlayDriver::drag(Node* node, const Vec2& to, float seconds, float hold) {
    if (!node) {
        fail("nothing to drag");
        return false;
    }
    dragAt(centreOf(node), to, seconds, hold);
    return true;
}

bool PlayDriver::dragOut(Node* cell, const Vec2& to, float seconds, float hold) {
    if (!cell) {
        fail("no list cell to drag out");
        return false;
    }
    const Vec2 from = centreOf(cell);
    // The sideways move is sent on its own because a straight line to `to` would rise at once:
    // with `to` 300 points higher, a 0.5 s drag climbs 10 points in its first move.
    const Vec2 out = from + Vec2(-12, 0);
    touch(0, {1}, {from});
    step();
    touch(1, {1}, {out});
    step();
    moveLine(out, to, seconds);
    wait(hold);
    touch(2, {1}, {to});
    step();
    return true;
}

// Each phase goes out as one call carrying all fingers, so the view gets them together and not as
// separate touches.
void PlayDriver::multiTouch(const std::vector<Stroke>& strokes, float seconds) {
    std::vector<int> ids;
    std::vector<Vec2> from;
    for (size_t i = 0; i < strokes.size(); ++i) {
        ids.push_back(static_cast<int>(i) + 1);
        from.push_back(strokes[i].from);
    }
    touch(0, ids, from);
    step();
    // At least one move is needed, since the loop is what fills `at`, and the release uses those
    // points.
    const int moves = std::max(1, static_cast<int>(std::lround(seconds / kFrame)));
    std::vector<Vec2> at(strokes.size());
    for (int m = 1; m <= moves; ++m) {
        const float t = static_cast<float>(m) / static_cast<float>(moves);
        for (size_t i = 0; i < strokes.size(); ++i)
            at[i] = strokes[i].from + (strokes[i].to - strokes[i].from) * t;
        touch(1, ids, at);
        step();
    }
    touch(2, ids, at);
    step();
}

// Keys do not pass through touch(), so the sounds are polled here by hand, and the last input and
// its frame count stay those of the last touch.
void PlayDriver::back() {
    engine::GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) {
        fail("no GL view for the back key");
        return;
    }
    view->handleKey(engine::EventKeyboard::KeyCode::KEY_BACK, true);
    view->handleKey(engine::EventKeyboard::KeyCode::KEY_BACK, false);
    _sounds.poll();
    step();
}

engine::Scene* PlayDriver::runningScene() const {
    return Director::getInstance()->getRunningScene();
}

Loading* PlayDriver::curtain() const {
    engine::Scene* running = runningScene();
    return running ? dynamic_cast<Loading*>(running->getChildByTag(Loading::kCurtainTag)) : nullptr;
}

PBase* PlayDriver::scene() const {
    engine::Scene* running = runningScene();
    if (!running) return nullptr;
    PBase* found = nullptr;
    // There is no early exit, so the last matching child wins. Only direct children of the running
    // scene are considered.
    for (Node* child : running->getChildren())
        if (auto* base = dynamic_cast<PBase*>(child)) found = base;
    return found;
}

GameNumber PlayDriver::sceneNumber() const {
    PBase* current = scene();
    return current ? current->getGameNumber() : static_cast<GameNumber>(0);
}

// scene() is tested besides the number because sceneNumber() also answers 0 when there is no scene
// layer.
bool PlayDriver::enterScene(GameNumber number, float timeout) {
    return waitUntil([this, number] { return !curtain() && scene() && sceneNumber() == number; }, timeout,
                     "scene " + std::to_string(static_cast<int>(number)) + " behind a lifted curtain");
}

// The result of waitUntil can be dropped because `built` keeps the value of the last check, which
// is null after a timeout.
PBase* PlayDriver::waitForBuild(float timeout) {
    PBase* built = nullptr;
    waitUntil(
        [this, &built] {
            Loading* change = curtain();
            built = change ? dynamic_cast<PBase*>(change->getPendingScene()) : nullptr;
            return built != nullptr;
        },
        timeout, "a scene built behind the curtain");
    return built;
}

Node* PlayDriver::find(const std::string& name) const {
    if (PBase* current = scene()) {
        if (QZLayerJson* layout = current->getLayerJson())
            if (Node* node = layout->getSubNode(name.c_str())) return node;
    }
    Node* found = nullptr;
    // visit() cannot be stopped early, so the test on `found` is what keeps the first match.
    visit(nullptr, [&found, &name](Node* n) {
        if (!found && n->getName() == name) found = n;
    });
    return found;
}

void PlayDriver::visit(Node* root, const std::function<void(Node*)>& f) const {
    if (!root) root = runningScene();
    if (!root) return;
    // The callback runs before the children are read, so children it adds to this node are visited
    // too.
    f(root);
    // A copy, so that a callback that changes the tree does not break the loop.
    const std::vector<Node*> children = root->getChildren();
    // The copy holds plain pointers and keeps no node alive, so a callback must not destroy
    // siblings that are still to be visited.
    for (Node* child : children) visit(child, f);
}

// The middle is taken in the node's own space and then converted, so the transforms of the node
// and its ancestors count. An 80 x 60 node is converted from its local point (40, 30).
Vec2 PlayDriver::centreOf(Node* node) {
    const engine::Size& size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

// Looks at the visible flags only; a node that is transparent or outside the screen still counts
// as shown.
bool PlayDriver::isShown(Node* node) const {
    if (!node || !node->isRunning()) return false;
    for (Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool PlayDriver::skipTalk(float timeout) {
    Node* skip = nullptr;
    const bool ready = waitUntil(
        [this, &skip] {
            PBase* current = scene();
            QZLayer* ui = current ? current->getUILayer() : nullptr;
            skip = ui ? ui->getChildByTag(PBase::kTagSkipButton) : nullptr;
            return skip && isShown(skip) && enabledChain(skip);
        },
        timeout, "the intro dialogue's skip button");
    // The tap uses the button found by the last check, and is skipped after a timeout so that one
    // failure is not reported twice.
    return ready && tap(skip, "the skip button");
}

bool PlayDriver::panelReady(ScrollLayer* panel, float timeout) {
    if (!panel) {
        fail("no panel to wait for");
        return false;
    }
    return waitUntil(
        [panel] {
            // enabledChain looks upward from the panel, so the lists below it need their own
            // checks. A list that does not exist does not hold the wait up.
            if (panel->getLayerStatus() != kScrollLayerShown || !enabledChain(panel)) return false;
            if (QZVScrollLayer* list = panel->getScrollList())
                if (!list->isEnabled()) return false;
            if (auto* two = dynamic_cast<ScrollDoubleLayer*>(panel))
                if (QZVScrollLayer* menu = two->getMenuList())
                    if (!menu->isEnabled()) return false;
            return true;
        },
        timeout, "the side panel shown with its lists enabled");
}

ScrollLayer* PlayDriver::panel() const {
    PBase* current = scene();
    return current ? findFirst<ScrollLayer>(current) : nullptr;
}

// Falls back to the cell itself when it is no ScrollItem or has no icon, so null means there is no
// panel or no cell.
Node* PlayDriver::cellIcon(ScrollLayer* panel, int index) {
    if (!panel) return nullptr;
    Node* cell = panel->getItemFromIndex(index);
    if (auto* item = dynamic_cast<ScrollItem*>(cell))
        if (Node* icon = item->getItemIconSprite()) return icon;
    return cell;
}

bool PlayDriver::tapCell(ScrollLayer* panel, int index) {
    if (!panelReady(panel)) return false;
    Node* icon = cellIcon(panel, index);
    return tap(icon, "item cell " + std::to_string(index));
}

bool PlayDriver::tapMenu(ScrollDoubleLayer* panel, int index) {
    if (!panelReady(panel)) return false;
    // Fetched after the wait, so the index is checked against the cells that the ready panel
    // really has.
    const auto& menus = panel->getMenuItems();
    if (index < 0 || index >= static_cast<int>(menus.size())) {
        fail("no menu cell " + std::to_string(index));
        return false;
    }
    ScrollMenuItem* cell = menus[static_cast<size_t>(index)];
    Node* icon = cell->getItemIconSprite();
    return tap(icon ? icon : cell, "menu cell " + std::to_string(index));
}

namespace {

// Whether the node's world centre lies inside the list's view.
bool inListView(QZVScrollLayer* list, Node* node) {
    // The scroll rectangle is compared in the space of the list's parent, so the world centre is
    // converted there first.
    const Vec2 centre = PlayDriver::centreOf(node);
    return list->getScrollRect().containsPoint(list->getParent()->convertToNodeSpace(centre));
}

}  // namespace

bool PlayDriver::scrollMenuIntoView(ScrollDoubleLayer* panel, int index) {
    const auto& menus = panel->getMenuItems();
    if (index < 0 || index >= static_cast<int>(menus.size())) {
        fail("no menu cell " + std::to_string(index));
        return false;
    }
    QZVScrollLayer* column = panel->getMenuList();
    Node* menu = menus[static_cast<size_t>(index)];
    // Gives up after four drags. Each moves the finger up 150 points in 18 moves and then leaves
    // half a second for the column to settle. Dragging goes one way only, so a cell already
    // scrolled off the top is not brought back.
    for (int tries = 0; tries < 4 && !inListView(column, menu); ++tries) {
        const Vec2 from =
            column->getParent()->convertToWorldSpace(column->getScrollRect().origin) + Vec2(55, 60);
        dragAt(from, from + Vec2(0, 150), 0.3f);
        wait(0.5f);
    }
    // Checked again because the loop can also end with its tries used up, and the fourth drag may
    // have been the one that succeeded.
    if (inListView(column, menu)) return true;
    fail("menu cell " + std::to_string(index) + " never came into the column's view");
    return false;
}

bool PlayDriver::tapNext(float timeout) {
    Node* next = nullptr;
    const bool ready = waitUntil(
        [this, &next] {
            PBase* current = scene();
            QZButton* button = current ? current->getNextButton() : nullptr;
            next = button;
            auto* base = dynamic_cast<QZBase*>(next);
            // The button pulses for ever once shown, so its actions say nothing about readiness.
            return next && base && base->getUserTag() == PBase::kNextShown && isShown(next) &&
                   enabledChain(next);
        },
        timeout, "the next button");
    return ready && tap(next, "the next button");
}

bool PlayDriver::tapNextSettled(float timeout) {
    const bool shown = waitUntil(
        [this] {
            PBase* current = scene();
            QZButton* next = current ? current->getNextButton() : nullptr;
            return next && next->getUserTag() == PBase::kNextShown && isShown(next) && enabledChain(next);
        },
        timeout, "the next button shown");
    if (!shown) return false;
    wait(1.0f);
    // Goes through the whole readiness wait again, as the button may have been hidden or replaced
    // during the pause. Each wait has the full timeout, so 10 s can add up to 21 s of engine time.
    return tapNext(timeout);
}

bool PlayDriver::tapHome() {
    PBase* current = scene();
    Node* home = current ? current->getHomeButton() : nullptr;
    // A home button that exists but is not shown also leads to the back key.
    if (home && isShown(home)) return tap(home, "the home button");
    back();
    return true;
}

bool PlayDriver::starDialogToHub(float timeout) {
    return enterScene(GameHome, timeout);
}

// Without a handler this does nothing and counts as no failure, so scripts can ask for pictures
// anywhere.
void PlayDriver::shot(const std::string& name) {
    if (_shot) _shot(name);
}

}  // namespace testing_support
