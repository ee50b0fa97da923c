#pragma once

#include "common/schema.h"
#include "smil2/timing/time_node.h"
#include "velmora/lib/id_table.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace velmora::lib {
class document;
}

namespace velmora::smil2 {

/// Time nodes by the `get_numid` of their elements, side by side in the order of the numbers.
class time_node_map {
public:
    using value_type = std::pair<int, time_node*>;
    using const_iterator = std::vector<value_type>::const_iterator;

    const_iterator begin() const { return m_nodes.begin(); }
    const_iterator end() const { return m_nodes.end(); }
    const_iterator find(int numid) const;
    /// Throws `std::out_of_range` for a number that it does not hold.
    time_node* at(int numid) const;
    /// Cheapest for a number above all that it holds.
    void insert_or_assign(int numid, time_node* n);
    void clear() { m_nodes.clear(); }
    void shrink_to_fit() { m_nodes.shrink_to_fit(); }

private:
    std::vector<value_type> m_nodes;
};

/// Builds the time tree of a document, with its sync rules and priorities. It is needed only until its
/// results have been detached.
class timegraph {
public:
    /// Elements that are nested deeper than this would put the stack at risk.
    static constexpr int max_depth = 400;

    /// `ctx` and `doc` must outlive the tree.
    timegraph(time_node_context* ctx, const lib::document* doc, const common::schema* sch);

    /// The node of the first `body`. Null when there is none, or when the document is nested too deeply, which is
    /// logged.
    std::unique_ptr<time_node> detach_root() { return std::move(m_root); }
    time_node_map detach_dom2tn() {
        m_dom2tn.shrink_to_fit();
        return std::move(m_dom2tn);
    }

    /// The expressions in the document's `stateChange` values.
    const std::set<std::string>& get_state_change_args() const { return m_state_change_args; }

    /// Null when there is none. Nodes without an id go by "aid1", "aid2" and so on.
    time_node* get_node_with_id(const std::string& id) const;
    /// Here "prev" also names the sibling before `n`.
    time_node* get_node_with_id(const std::string& id, const time_node* n) const;

private:
    bool add_element(const lib::node_interface* n, time_node* parent, int depth);
    bool add_children(const lib::node_interface* n, time_node* parent, int depth);
    bool is_timed(const lib::node_interface* n) const;
    time_node* add_time_node(const lib::node_interface* n, time_node* parent);
    time_node* create_time_node(const lib::node_interface* n, const time_node* parent);

    void add_sync_rules(time_node& n);
    void add_begin_sync_rules(time_node& n);
    void add_end_sync_rules(time_node& n);
    std::unique_ptr<sync_rule> create_rule(time_node& n, const sync_value_struct& value);
    std::unique_ptr<sync_rule> create_text_event_rule(const time_node& n, const sync_value_struct& value) const;

    time_node_context* const m_context;
    const common::schema* const m_schema;
    std::unique_ptr<time_node> m_root;
    time_node_map m_dom2tn;
    std::vector<time_node*> m_identified;  ///< Those with an id, in the order made.
    /// The ids of `m_identified`, listed at the first look-up, as many documents never name an element.
    mutable lib::id_table<time_node> m_id2tn;
    mutable bool m_ids_listed = false;
    bool m_prev_is_an_id = false;  ///< Then "prev" names that element, not the sibling before.
    std::vector<time_node*> m_anonymous;
    std::set<std::string> m_state_change_args;
};

}  // namespace velmora::smil2
