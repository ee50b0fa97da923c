/*
 * Keeps variables as plain text, answers an expression with a single lookup, and tells a listener
 * when a variable is set. Creating, setting and deleting a variable all pass through one method,
 * and the map is read and written under a lock.
 */
#pragma once

#include "velmora/common/state.h"
#include "velmora/lib/locks.h"

#include <map>
#include <string>

namespace velmora::fuzz {

/// A state engine without a language: an expression is the name of a variable, or else stands for itself.
class echo_state final : public common::state_component {
public:
    void register_state_test_methods(common::state_test_methods*) override {}
    void declare_state(const lib::node*) override {}
    bool bool_expression(const char* expr) override { return string_expression(expr) != "false"; }
    void new_value(const char*, const char*, const char* name, const char* expr) override { set_value(name, expr); }
    // The entry stays with an empty value, so the name then yields nothing rather than itself.
    void del_value(const char* ref) override { set_value(ref, ""); }
    void send(const lib::node*) override {}
    void want_state_change(const char*, common::state_change_callback* cb) override { m_listener = cb; }

    void set_value(const char* var, const char* expr) override {
        {
            const lib::scoped_lock lock(m_lock);
            m_variables[var] = expr;
        }
        // Called after the lock is released, so that the listener does not run while it is held.
        if (m_listener) m_listener->on_state_change(var);
    }

    std::string string_expression(const char* expr) override {
        const lib::scoped_lock lock(m_lock);
        const auto found = m_variables.find(expr);
        // With x set to "y", "x" gives "y", whatever y itself is set to; an unset z gives "z".
        return found == m_variables.end() ? expr : found->second;
    }

private:
    common::state_change_callback* m_listener = nullptr;
    lib::critical_section m_lock;
    std::map<std::string, std::string> m_variables;
};

class echo_state_factory final : public common::global_state_component_factory {
public:
    common::state_component* new_state_component(const char*) override { return new echo_state; }
    void add_factory(common::state_component_factory*) override {}
};

}  // namespace velmora::fuzz
