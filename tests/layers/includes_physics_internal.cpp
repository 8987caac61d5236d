// Must not build: the physics internals are private to engine/physics.
#include "engine/physics/internal/PhysicsInternal.h"
