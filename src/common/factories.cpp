#include "velmora/common/factories.h"

#include "velmora/common/playable.h"
#include "velmora/common/state.h"
#include "velmora/lib/node.h"
#include "velmora/net/datasource_factory.h"

#include <utility>

namespace velmora::common {
namespace {

template <class Factory>
void replace(Factory*& held, Factory* replacement) {
    if (held != replacement) delete std::exchange(held, replacement);
}

/// Forgets `held` when it is the process-wide registry, which lives as long as the process.
template <class Registry>
void let_go_of(Registry*& held, Registry* process_wide) {
    if (held == process_wide) held = nullptr;
}

}  // namespace

factories::~factories() {
    let_go_of(m_playable_factory, get_global_playable_factory());
    delete m_playable_factory;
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
    let_go_of(m_playable_factory, get_global_playable_factory());
    replace(m_playable_factory, pf);
}

void factories::set_datasource_factory(net::datasource_factory* df) {
    replace(m_datasource_factory, df);
}

void factories::set_state_component_factory(global_state_component_factory* sf) {
    let_go_of(m_state_component_factory, get_global_state_component_factory());
    replace(m_state_component_factory, sf);
}

}  // namespace velmora::common
