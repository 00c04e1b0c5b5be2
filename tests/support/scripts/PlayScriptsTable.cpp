// The scripts' folder: one source file per scene, each with its static PlayScript, listed in
// PlayDriver.cmake in game-number order (the hub first). This file keeps the library non-empty.
#include "support/PlayScript.h"
