#pragma once
// The one scheduler target of deferred calls. A single instance lives for the whole run (created
// on first need, never released); its scheduler entries are keyed "_utilsTimer" + a counter, so
// they can be found and cancelled by key and target. Main thread only.
// Tests that count live engine objects create the singleton before counting (it is never freed).

#include <functional>
#include <string>

#include "engine/base/Ref.h"

class QZUtilsTimer : public engine::Ref {
  public:
    // The singleton (created on first call; deliberately never released).
    static QZUtilsTimer* getInstance();
    // getInstance()->execute(seconds, function).
    static std::string delayExecute(float seconds, const std::function<void(float)>& function);

    // Schedules `function` to run once after `seconds` with the frame's dt; returns the key used.
    // An empty function schedules nothing and returns "".
    std::string execute(float seconds, const std::function<void(float)>& function);

    // Number of deferred calls scheduled so far (the counter behind the keys).
    static unsigned int getCounter();

    // Delivery of Java answers (defined with the bridge, QZUtilsBridge.cpp): start() schedules
    // onTimer once for the next frame (scheduling it again while pending leaves one entry);
    // onTimer hands the latest waiting answer to the pending callback.
    void start();
    void onTimer(float dt);

    ~QZUtilsTimer() override;

  private:
    QZUtilsTimer() = default;
};
