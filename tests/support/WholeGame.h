#pragma once
// The whole game's run by the registered scripts, shared by its test and its benchmark: the hub
// rooms' chains of scenes (a room's chain runs from its first game up to the next room's first
// game), each played from the room's tap on the hub back to the settled hub. A chain with a scene
// that is not registered yet, or without a script, is skipped with a log line, so new rooms join
// the run as they land. Nothing here depends on a test framework. Main thread only.

#include <vector>

#include "game/shell/GameNumber.h"

namespace testing_support {

class PlayDriver;
class PlayScript;

// The scenes of hub room `room`'s chain; empty outside the rooms.
std::vector<GameNumber> chainOfRoom(int room);
// The scripts of that chain in order, or none (logged) when one of its scenes is not registered or
// has no script.
std::vector<const PlayScript*> scriptsOfRoom(int room);
// Waits until the hub runs with its replay of the last game done (no queued command) and its map
// taking touches; a daily bonus offered again on the way is declined. False, reported, after 12 s.
bool settleAtHub(PlayDriver& driver);
// From the settled hub: the room tapped, its scripts run, the hub settled again. False when the
// hub did not settle or the room could not be tapped (reported).
bool playRoom(PlayDriver& driver, int room, const std::vector<const PlayScript*>& scripts);

}  // namespace testing_support
