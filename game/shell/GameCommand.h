#pragma once
// A deferred game command: something one scene leaves for the next scene to replay (stars flying
// into the counter, a craft shown, a finished node handed over). Commands are queued in the game
// state (GameManager::pushGameCommandIntoGame), which retains them and links each to the one
// queued after it; the replaying scene executes the first, and each hands on to its next.
//
// This base holds the chain's data; the kinds of command derive from it and override execute(),
// calling the base first. Main thread only.

#include <functional>

#include "engine/base/Ref.h"

class PBase;

class GameCommand : public engine::Ref {
  public:
    using CompletedCallback = std::function<void()>;

    ENGINE_CREATE_FUNC(GameCommand)
    GameCommand() = default;
    ~GameCommand() override = default;

    // A free number for the queuing scene's own use; the chain never reads it.
    virtual int getCommandIndex() const { return _commandIndex; }
    virtual void setCommandIndex(int index) { _commandIndex = index; }

    // gotoNextCommand with the stored scene and callback.
    virtual void commandCompletedCallBack();
    // Always succeeds.
    virtual bool init() { return true; }
    // Remembers the replaying scene (not retained: it outlives its replay) and a copy of the
    // completion callback, which the last command of the chain runs. Subclasses call this first.
    virtual void execute(PBase* scene, const CompletedCallback& completed);

    // The command replayed after this one, or null for the last. Not retained: the queue in
    // GameManager owns every queued command and clears these links when it lets them go.
    void setNextCommand(GameCommand* command) { _nextCommand = command; }
    GameCommand* getNextCommand() const { return _nextCommand; }

    // Runs the next command with the scene and callback; after the last one the queue is emptied
    // first (so the callback may queue new commands), the callback runs, and the scene is enabled
    // again with its children. This command may be freed when it returns: touch nothing afterwards.
    void gotoNextCommand(PBase* scene, const CompletedCallback& completed);
    PBase* getScene() const { return _scene; }
    const CompletedCallback& getCompletedCallback() const { return _completedCallback; }

  protected:
    PBase* _scene = nullptr;
    int _commandIndex = 0;
    CompletedCallback _completedCallback;
    GameCommand* _nextCommand = nullptr;
};
