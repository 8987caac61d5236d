// Must not build: the runtime knows nothing of the game above it.
#include "game/gameplay/GameManager.h"
