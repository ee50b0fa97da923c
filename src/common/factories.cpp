/*
 * Fills the factory slots of an object and settles who deletes what they hold. The setters here
 * take over the pointer they are given, and replace() swaps it in and deletes the one before;
 * process-wide registries are passed along as exceptions, since other objects may hold them too.
 */
#include "velmora/common/factories.h"

#include "velmora/common/playable.h"
#include "velmora/common/playable_registry.h"
#include "velmora/common/state.h"
#include "velmora/lib/node.h"
#include "velmora/net/datasource_factory.h"

namespace velmora::common {
namespace {

/// Deletes what `replacement` replaces, unless it is the same or the process-wide registry, which nobody owns.
template <class Factory>
void replace(std::atomic<Factory*>& held, Factory* replacement, const Factory* process_wide = nullptr) {
    // The swap comes before the delete, so the slot never holds a factory that this call has
    // deleted, and setting the same pointer again changes nothing.
    Factory* const replaced = held.exchange(replacement);
    if (replaced != replacement && replaced != process_wide) delete replaced;
}

}  // namespace

factories::~factories() {
    replace(m_playable_factory, {}, get_process_wide_playable_factory());
}

void factories::init_factories() {
    init_playable_factory();
    init_window_factory();
    init_datasource_factory();
    init_parser_factory();
    init_node_factory();
    init_state_component_factory();
}

void factories::init_node_factory() {
    set_node_factory(lib::get_builtin_node_factory());
}

void factories::init_state_component_factory() {
    set_state_component_factory(get_global_state_component_factory());
}

void factories::set_playable_factory(global_playable_factory* pf) {
    // The cast yields null for another kind of factory, or for null itself, so only the registry
    // is told that it is held.
    if (auto* const registry = dynamic_cast<global_playable_factory_impl*>(pf)) registry->note_held();
    replace(m_playable_factory, pf, get_process_wide_playable_factory());
}

void factories::set_datasource_factory(net::datasource_factory* df) {
    replace(m_datasource_factory, df);
}

void factories::set_state_component_factory(global_state_component_factory* sf) {
    replace(m_state_component_factory, sf, get_global_state_component_factory());
}

}  // namespace velmora::common
