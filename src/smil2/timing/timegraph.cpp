// From the document's elements to the tree of time nodes.

#include "smil2/timing/timegraph.h"

#include "smil2/animation/animate_node.h"
#include "smil2/timing/excl.h"
#include "smil2/timing/time_container.h"
#include "velmora/common/preferences.h"
#include "velmora/lib/document.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"
#include "velmora/smil2/test_attrs.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>

namespace velmora::smil2 {
namespace {

bool dynamic_content_control() {
    return common::preferences::get_preferences()->m_dynamic_content_control;
}

float language_weight(const lib::node* n) {
    const char* language = n->get_attribute("systemLanguage");
    if (!language) language = n->get_attribute("system-language");
    return language ? test_attrs::get_system_language_weight(language) : 0.0F;
}

/// The first child that passes its tests, or null.
const lib::node* select_switch_child(const lib::node* sw) {
    static std::atomic<bool> warned = false;
    if (dynamic_content_control() && !warned.exchange(true))
        lib::logger::get_logger()->trace("WARNING: dynamic content control not implemented for switch");

    std::vector<const lib::node*> children;
    for (const lib::node* child = sw->down(); child; child = child->next())
        if (!child->is_data_node()) children.push_back(child);
    if (lib::view_of(sw->get_attribute("allowReorder")) == "yes")
        std::ranges::stable_sort(children, std::greater(), language_weight);
    std::string failed;  // the first failure of each test
    for (const lib::node* child : children) {
        const std::optional<std::string> test = test_attrs(child).failed_test();
        if (!test) return child;
        const std::string name = test->substr(0, test->find('=') + 1);
        if (!failed.starts_with(name) && failed.find(", " + name) == std::string::npos)
            failed += (failed.empty() ? "" : ", ") + *test;
    }
    if (!failed.empty() && lib::is_first_said(*sw, "switch without choice"))
        lib::logger::get_logger()->warn("%s: no choice of the switch passed its tests, and it plays nothing: %s",
                                        sw->get_sig().c_str(), failed.c_str());
    return nullptr;
}

/// Whether the element has no time node, but a say in which of its content plays, and how.
bool is_wrapper(const std::string& tag) {
    return tag == "switch" || tag == "a" || tag == "priorityClass";
}

/// The elements of SMIL's body that have no time node of their own here, and are not wrappers either.
constexpr std::string_view untimed_elements[] = {"anchor", "br",       "clear", "div", "metadata",        "p",
                                                 "param",  "prefetch", "span",  "tev", "transitionFilter"};

/// Says once for each name that an element that is not SMIL's is passed over. One in another namespace is no news.
void tell_if_unknown(const lib::node& n) {
    const std::string& tag = n.get_local_name();
    if (tag.find(':') != std::string::npos || std::ranges::find(untimed_elements, tag) != std::end(untimed_elements))
        return;
    if (lib::is_first_said(n, "unknown element " + tag))
        lib::logger::get_logger()->warn("%s: not an element of SMIL, ignored", n.get_sig().c_str());
}

}  // namespace

timegraph::timegraph(time_node_context* ctx, const lib::document* doc, const common::schema* sch)
    : m_context(ctx), m_schema(sch), m_prev_is_an_id(doc->get_node("prev")) {
    if (!doc->get_root()) return;
    if (!add_element(doc->get_root(), nullptr, 0)) {
        lib::logger::get_logger()->error("Cannot play a document whose elements are nested more than %d deep",
                                         max_depth);
        m_root.reset();
        m_dom2tn.clear();
        m_identified.clear();
        m_anonymous.clear();
    }
    for (const auto [entering, n] : lib::walk(m_root.get())) {
        if (!entering) continue;
        if (n->is_time_container()) static_cast<time_container*>(n)->children_built();
        add_sync_rules(*n);
    }
}

time_node_map::const_iterator time_node_map::find(int numid) const {
    const auto found = std::ranges::lower_bound(m_nodes, numid, {}, &value_type::first);
    return found != m_nodes.end() && found->first == numid ? found : m_nodes.end();
}

time_node* time_node_map::at(int numid) const {
    const auto found = find(numid);
    if (found == m_nodes.end()) throw std::out_of_range("no time node for element " + std::to_string(numid));
    return found->second;
}

void time_node_map::insert_or_assign(int numid, time_node* n) {
    const auto at = m_nodes.empty() || m_nodes.back().first < numid
                        ? m_nodes.end()
                        : std::ranges::lower_bound(m_nodes, numid, {}, &value_type::first);
    if (at != m_nodes.end() && at->first == numid)
        at->second = n;
    else
        m_nodes.emplace(at, numid, n);
}

time_node* timegraph::get_node_with_id(const std::string& id) const {
    if (!std::exchange(m_ids_listed, true))
        for (time_node* n : m_identified) m_id2tn.add(n->dom_node()->get_attribute("id"), n);
    if (time_node* found = m_id2tn.find(id)) return found;
    const int number = id.starts_with("aid") ? lib::whole_number<int>(id.substr(3)).value_or(0) : 0;
    return number >= 1 && number <= std::ssize(m_anonymous) ? m_anonymous[number - 1] : nullptr;
}

time_node* timegraph::get_node_with_id(const std::string& id, const time_node* n) const {
    if (id == "prev" && !m_prev_is_an_id) return n->previous();
    time_node* found = get_node_with_id(id);
    return !found && id == "prev" ? n->previous() : found;
}

/// Adds what plays of `n` and its content below `parent`, which is null outside the body. False when it lies too deep.
bool timegraph::add_element(const lib::node* n, time_node* parent, int depth) {
    if (depth > max_depth) return false;
    const std::string& tag = n->get_local_name();
    const bool timed = is_timed(n);
    if (!parent && (m_root || tag == "head" || (timed && tag != "body"))) return true;

    // With dynamic content control a time node is tested when it begins. A wrapper has no such moment.
    const bool test_now = timed ? !dynamic_content_control() : is_wrapper(tag);
    if (test_now && !test_attrs(n).selected()) return true;
    if (!timed && !is_wrapper(tag) && parent) tell_if_unknown(*n);
    if (tag != "switch") return add_children(n, timed ? add_time_node(n, parent) : parent, depth);
    const lib::node* selected = select_switch_child(n);
    return !selected || add_element(selected, parent, depth + 1);
}

bool timegraph::add_children(const lib::node* n, time_node* parent, int depth) {
    for (const lib::node* child = n->down(); child; child = child->next())
        if (!child->is_data_node() && !add_element(child, parent, depth + 1)) return false;
    return true;
}

/// An empty `a` that opens by itself has a time of its own, like media.
bool timegraph::is_timed(const lib::node* n) const {
    if (n->get_local_name() != "a") return m_schema->is_time_element(n->get_local_name());
    for (const lib::node* child = n->down(); child; child = child->next())
        if (!child->is_data_node()) return false;
    return lib::view_of(n->get_attribute("actuate")) == "onLoad";
}

time_node* timegraph::add_time_node(const lib::node* n, time_node* parent) {
    time_node* added = create_time_node(n, parent);
    if (parent)
        parent->append_child(added);
    else
        m_root.reset(added);

    if (n->get_attribute("id"))
        m_identified.push_back(added);
    else
        m_anonymous.push_back(added);

    // A link is active while the element inside it is.
    if (n->up() && n->up()->get_local_name() == "a") added->append_child(create_time_node(n->up(), added));
    return added;
}

time_node* timegraph::create_time_node(const lib::node* n, const time_node* parent) {
    const std::string& tag = n->get_local_name();
    time_node* created = nullptr;
    switch (m_schema->get_time_type(tag)) {
    case common::tc_seq: created = new seq(m_context, n); break;
    case common::tc_par: created = new par(m_context, n); break;
    case common::tc_excl: created = new excl(m_context, n); break;
    case common::tc_none:
        created = m_schema->is_animation(tag) ? animate_node::new_instance(m_context, n, parent->dom_node())
                                              : new time_node(m_context, n);
    }
    m_dom2tn.insert_or_assign(n->get_numid(), created);
    return created;
}

}  // namespace velmora::smil2
