#include "velmora/common/state.h"

#include <vector>

namespace velmora::common {
namespace {

class global_state_component_factory_impl final : public global_state_component_factory {
public:
    void add_factory(state_component_factory* sf) override {
        if (sf) m_factories.push_back(sf);
    }

    state_component* new_state_component(const char* uri) override {
        for (state_component_factory* factory : m_factories)
            if (state_component* component = factory->new_state_component(uri)) return component;
        return nullptr;
    }

private:
    std::vector<state_component_factory*> m_factories;
};

}  // namespace

global_state_component_factory* get_global_state_component_factory() {
    static auto* const registry = new global_state_component_factory_impl;  // never deleted: records point to it
    return registry;
}

}  // namespace velmora::common
