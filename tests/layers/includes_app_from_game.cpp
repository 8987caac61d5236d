// Must not build: the game's components never reach the executables above them.
#include "app/runner/App.h"
