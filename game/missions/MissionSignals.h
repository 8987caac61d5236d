// What the call dispatchers and the refuelling station ask of the advert panels above them, sent through
// the scene's signals so the missions never include the ads (see engine/core/Signal.h).
#pragma once

namespace game {

// Close a result panel through the loading advert: the loading-advert panel connects to it. With nothing
// connected the dispatchers close their result panels without the advert.
struct ShowLoadingAdvert {};

// Whether a full-screen advert is ready to show; the level connects its ad manager. Unanswered reads as none.
struct AdvertLoaded {
    bool loaded = false;
};

} // namespace game
