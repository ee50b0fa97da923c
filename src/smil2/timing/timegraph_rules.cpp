// From the timing attributes of each node to its sync rules.

#include "smil2/timing/timegraph.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"

#include <algorithm>

namespace velmora::smil2 {
namespace {

/// An offset counts from the begin of the parent or, in a `seq`, from the end of the child before.
std::unique_ptr<sync_rule> create_impl_syncbase_rule(time_node& n, smil_time offset) {
    if (time_node* predecessor = n.predecessor()) return std::make_unique<model_rule>(predecessor, tn_end, offset);
    return std::make_unique<offset_rule>(n.is_root() ? &n : n.up(), offset);
}

bool is_offset(const sync_value_struct& value) {
    return value.type == sv_offset || value.type == sv_indefinite;
}

}  // namespace

void timegraph::add_sync_rules(time_node& n) {
    const time_attrs& attrs = *n.get_time_attrs();
    if (!n.is_root()) add_begin_sync_rules(n);
    add_end_sync_rules(n);
    if (attrs.get_trans_out() && (attrs.get_fill() == fill_remove || attrs.get_fill() == fill_freeze))
        n.set_transout_rule(std::make_unique<transout_rule>(&n, attrs.get_trans_out()->m_dur));
    if (n.is_link() && attrs.get_actuate() == actuate_onrequest) n.want_event(tn_activate_event);
}

void timegraph::add_begin_sync_rules(time_node& n) {
    const time_attrs::sync_list& values = n.get_time_attrs()->get_begin_list();
    if (values.empty()) {
        n.add_begin_rule(create_impl_syncbase_rule(n, n.parent_type() == common::tc_excl ? smil_time::indefinite : 0));
    } else if (n.parent_type() == common::tc_seq) {
        // A child of a seq has one begin, a delay.
        const auto delay = std::ranges::find_if(values, [](const auto& v) { return is_offset(v) && v.offset >= 0; });
        if (delay != values.end()) n.add_begin_rule(create_impl_syncbase_rule(n, delay->offset));
    } else {
        for (const sync_value_struct& value : values)
            if (auto rule = create_rule(n, value)) n.add_begin_rule(std::move(rule));
    }
}

void timegraph::add_end_sync_rules(time_node& n) {
    for (const sync_value_struct& value : n.get_time_attrs()->get_end_list()) {
        if (value.type == sv_indefinite) continue;
        if (auto rule = create_rule(n, value)) n.add_end_rule(std::move(rule));
    }
}

/// Null for a value that refers to nothing that plays.
std::unique_ptr<sync_rule> timegraph::create_rule(time_node& n, const sync_value_struct& value) {
    if (is_offset(value)) return create_impl_syncbase_rule(n, value.offset);
    if (value.type == sv_accesskey) {
        n.want_event(tn_accesskey);
        return std::make_unique<event_rule>(m_root.get(), tn_accesskey, value.offset, value.iparam);
    }
    if (value.type == sv_statechange) {
        m_state_change_args.insert(value.sparam);
        return std::make_unique<event_rule>(m_root.get(), tn_state_change, value.offset, 0, value.sparam);
    }

    time_node* base = value.base.empty() ? &n : get_node_with_id(value.base, &n);
    if (!base) return value.event == "tevEvent" ? create_text_event_rule(n, value) : nullptr;
    const sync_event e = sync_event_from_str(value.event);
    base->want_event(e);
    if (value.type == sv_syncbase) return std::make_unique<model_rule>(base, e, value.offset);
    return std::make_unique<event_rule>(base, e, value.offset, std::max(value.iparam, 0), value.sparam);
}

/// A smilText reports reaching an element inside it as a marker that is named by the element's id.
std::unique_ptr<sync_rule> timegraph::create_text_event_rule(const time_node& n, const sync_value_struct& value) const {
    const lib::node* text = n.dom_node()->get_context()->get_node(value.base);
    while (text && text->get_local_name() != "smilText") text = text->up();
    const auto found = text ? m_dom2tn.find(text->get_numid()) : m_dom2tn.end();
    if (found != m_dom2tn.end())
        return std::make_unique<event_rule>(found->second, tn_marker_event, value.offset, 0, value.base);
    lib::logger::get_logger()->trace("%s: not a time node, not a smiltext node", value.base.c_str());
    return nullptr;
}

}  // namespace velmora::smil2
