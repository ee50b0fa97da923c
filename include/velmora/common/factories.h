#pragma once

#include "velmora/lib/api.h"

#include <atomic>

namespace velmora::lib {
class global_parser_factory;
class node_factory;
}  // namespace velmora::lib

namespace velmora::net {
class datasource_factory;
}

namespace velmora::common {

class global_playable_factory;
class global_state_component_factory;
class window_factory;

/// Where the player finds the makers of everything that depends on the host. The host and its plug-ins fill the record
/// before anything plays; after that it is only read. A factory that was never set is null. Any thread may read the
/// record while another sets a factory in it, but a factory that a setter replaces may then be deleted in its hands.
class VELMORA_API factories {
public:
    factories() = default;
    factories(const factories&) = delete;
    factories& operator=(const factories&) = delete;
    /// Deletes the playable factory, unless it is the process-wide registry, and no other.
    virtual ~factories();

    /// Calls the six operations below, in their order.
    virtual void init_factories();
    /// These four do nothing: a host overrides them to set its factories.
    virtual void init_playable_factory() {}
    virtual void init_window_factory() {}
    virtual void init_datasource_factory() {}
    virtual void init_parser_factory() {}
    /// Sets the built-in factory.
    virtual void init_node_factory();
    /// Sets the process-wide registry.
    virtual void init_state_component_factory();

    virtual global_playable_factory* get_playable_factory() const { return m_playable_factory; }
    virtual window_factory* get_window_factory() const { return m_window_factory; }
    virtual net::datasource_factory* get_datasource_factory() const { return m_datasource_factory; }
    virtual lib::global_parser_factory* get_parser_factory() const { return m_parser_factory; }
    virtual lib::node_factory* get_node_factory() const { return m_node_factory; }
    virtual global_state_component_factory* get_state_component_factory() const { return m_state_component_factory; }

    /// Takes ownership of `pf`, and deletes the factory that it replaces, unless that is the process-wide registry.
    virtual void set_playable_factory(global_playable_factory* pf);
    virtual void set_window_factory(window_factory* wf) { m_window_factory = wf; }
    /// Deletes the factory that `df` replaces. The last one set is the host's to delete.
    virtual void set_datasource_factory(net::datasource_factory* df);
    virtual void set_parser_factory(lib::global_parser_factory* pf) { m_parser_factory = pf; }
    virtual void set_node_factory(lib::node_factory* nf) { m_node_factory = nf; }
    /// Deletes the factory that `sf` replaces, unless that is the process-wide registry. The last one set is the host's
    /// to delete.
    virtual void set_state_component_factory(global_state_component_factory* sf);

private:
    std::atomic<global_playable_factory*> m_playable_factory = nullptr;
    std::atomic<window_factory*> m_window_factory = nullptr;
    std::atomic<net::datasource_factory*> m_datasource_factory = nullptr;
    std::atomic<lib::global_parser_factory*> m_parser_factory = nullptr;
    std::atomic<lib::node_factory*> m_node_factory = nullptr;
    std::atomic<global_state_component_factory*> m_state_component_factory = nullptr;
};

}  // namespace velmora::common
