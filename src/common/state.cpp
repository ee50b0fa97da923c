/*
 * Keeps one list of component factories for the whole process and makes a component by asking them
 * in turn.
 */
#include "velmora/common/state.h"

#include "velmora/lib/growing_list.h"
#include "velmora/lib/logger.h"

namespace velmora::common {
namespace {

class global_state_component_factory_impl final : public global_state_component_factory {
public:
    void add_factory(state_component_factory* sf) override {
        if (!sf) return;
        // A registry that held itself would call its own `new_state_component` without end for a
        // URI that no earlier factory takes.
        if (sf == this) {
            lib::logger::get_logger()->error("global_state_component_factory: a registry cannot be added to itself");
            return;
        }
        m_factories.push_back(sf);
    }

    state_component* new_state_component(const char* uri) override {
        // The first component made wins, so of two factories that take the same URI, the one added
        // earlier serves it.
        for (state_component_factory* factory : m_factories)
            if (state_component* component = factory->new_state_component(uri)) return component;
        return nullptr;
    }

private:
    // Not owned: a factory has to stay alive for as long as components may be asked for.
    lib::growing_list<state_component_factory*> m_factories;
};

}  // namespace

global_state_component_factory* get_global_state_component_factory() {
    static auto* const registry = new global_state_component_factory_impl;  // never deleted: records point to it
    return registry;
}

}  // namespace velmora::common
