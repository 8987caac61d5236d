// Messages by name, without arguments, to whatever components of an object handle them: the way touches
// reach the objects under a finger without the sender knowing who listens.
#pragma once

#include <string_view>

namespace engine {

class GameObject;

// A component that takes messages by name mixes this in and answers true for the names it handles.
class MessageReceiver {
  public:
    virtual ~MessageReceiver() = default;
    virtual bool on_message(std::string_view message) = 0;
};

// Delivers the message to every component of the object that handles it, in component order; returns how
// many did. A receiver may switch objects on and off or destroy them while it runs.
int send_message(GameObject& target, std::string_view message);

} // namespace engine
