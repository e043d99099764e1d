#pragma once
// The registries moved below the actors (game/stage/GameDate.h); this name stays for the bot's
// include until it names the new one.

#include "game/stage/GameDate.h"
