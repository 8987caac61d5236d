// Behaviours hand their delayed calls and sequences to the runtime, which ends them with the behaviour.
#include "engine/core/Behaviour.h"

#include "engine/core/Runtime.h"

namespace engine {

Behaviour::~Behaviour() = default;

void Behaviour::schedule(const CallKey& key, std::function<void()> fn, float delay, float rate) {
    runtime().schedule(*this, key, std::move(fn), delay, rate);
}
void Behaviour::cancel(const CallKey& key) {
    runtime().cancel(*this, key);
}
bool Behaviour::has_scheduled(const CallKey& key) const {
    return runtime().has_scheduled(*this, key);
}
void Behaviour::cancel_all_invokes() {
    runtime().cancel_all(*this);
}

SequenceHandle Behaviour::start_sequence(Sequence seq) {
    return runtime().start_sequence(*this, std::move(seq));
}
void Behaviour::stop_all_sequences() {
    runtime().stop_sequences(*this);
}

} // namespace engine
