// Must not build: the kit's components know nothing of the scenes that use them.
#include "scenes/Scenes.h"
