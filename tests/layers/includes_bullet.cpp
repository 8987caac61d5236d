// Must not build: Bullet belongs to engine/physics alone.
#include <btBulletDynamicsCommon.h>
