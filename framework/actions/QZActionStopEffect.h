#pragma once
// Stops one sound effect by id. An instant action: it completes in the step in which it starts.
// clone() gives a fresh copy; reverse() gives none (null), as for the engine's instant actions.
//
// The stop goes through a replaceable handler, installed by the sound service (the framework's
// sound operations stop the audio engine's id); without a handler the action only logs.

#include <functional>

#include "engine/actions/Action.h"

class QZActionStopEffect : public engine::ActionInstant {
  public:
    using StopHandler = std::function<void(unsigned int soundId)>;

    static QZActionStopEffect* create(unsigned int soundId);
    bool init(unsigned int soundId);

    // Installed once by the sound service; null removes it.
    static void setStopHandler(StopHandler handler);

    QZActionStopEffect* clone() const override;
    void update(float time) override;
    ~QZActionStopEffect() override;

    unsigned int getSoundId() const { return _soundId; }

  private:
    unsigned int _soundId = 0;
};
