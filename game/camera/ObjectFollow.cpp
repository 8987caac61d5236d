// Finds the tagged object once, then rides on it every frame.
#include "game/camera/ObjectFollow.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace game {

void ObjectFollow::start() {
    Go = runtime().find_with_tag(m_sTagToFollow);
    if (!Go)
        engine::log("GO with tag: " + m_sTagToFollow);
    else
        m_tTheirTrans = &Go->transform();
    m_tMyTrans = &transform();
}

void ObjectFollow::update() {
    if (!Go) return;
    engine::Transform* theirs = m_tTheirTrans.get();
    engine::Transform* mine = m_tMyTrans.get();
    if (theirs && mine) mine->set_position(theirs->position() + m_vOffset);
}

} // namespace game
