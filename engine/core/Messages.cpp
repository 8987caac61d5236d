// Delivery of named messages to an object's components.
#include "engine/core/Messages.h"

#include "engine/core/GameObject.h"

#include <memory>
#include <vector>

namespace engine {

int send_message(GameObject& target, std::string_view message) {
    // A copy of the list: a handler may add or remove components.
    std::vector<std::shared_ptr<Component>> components = target.components();
    int handled = 0;
    for (auto& c : components) {
        if (c->is_pending_destroy()) continue;
        if (auto* r = dynamic_cast<MessageReceiver*>(c.get()))
            if (r->on_message(message)) ++handled;
    }
    return handled;
}

} // namespace engine
