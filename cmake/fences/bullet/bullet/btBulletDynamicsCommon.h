// Fence: Bullet belongs to engine/physics alone. Code above it reaches this file first and stops here; the
// library's own tests define SIREN_ALLOW_BULLET to get the real header.
#pragma once
#ifndef SIREN_ALLOW_BULLET
#error "Bullet belongs to engine/physics: use its public interface"
#else
#include_next <bullet/btBulletDynamicsCommon.h>
#endif
