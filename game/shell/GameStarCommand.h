#pragma once
// Stars flying from the hub room last opened into the star counter: one star per earned star,
// 0.3 s apart, each adding one to the star total with its sound and the counter's sparkle; the
// chain goes on when the last star has faded. Queued by the star dialog for the hub.

#include <string>

#include "game/shell/GameCommand.h"
#include "game/shell/GameNumber.h"

class GameStarCommand : public GameCommand {
  public:
    static constexpr const char* kStarFile = "game/03_minigame/common/ui/endStar.png";
    static constexpr int kStarZOrder = 5000;
    static constexpr float kStagger = 0.3f;

    ENGINE_CREATE_FUNC(GameStarCommand)

    virtual GameNumber getStarGameNumber() const { return _starGameNumber; }
    virtual void setStarGameNumber(GameNumber number) { _starGameNumber = number; }
    virtual int getStarNum() const { return _starNum; }
    virtual void setStarNum(int stars) { _starNum = stars; }
    virtual const std::string& getGameRoomStr() const { return _gameRoomStr; }
    virtual void setGameRoomStr(const std::string& name) { _gameRoomStr = name; }

    // A count of 0 or less flies nothing and hands on at once. A missing room node or counter
    // makes the stars start or end at the window centre.
    void execute(PBase* scene, const CompletedCallback& completed) override;

  protected:
    std::string _gameRoomStr;
    int _starNum = 0;
    GameNumber _starGameNumber = GameP001;
};
