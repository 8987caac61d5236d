// Must not build: Bullet belongs to engine/physics alone, by any path.
#include <bullet/btBulletDynamicsCommon.h>
