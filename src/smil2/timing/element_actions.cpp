#include "smil2/timing/element_actions.h"

#include "velmora/common/state.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"
#include "velmora/lib/strings.h"
#include "velmora/net/url.h"

namespace velmora::smil2 {
namespace {

src_playstate source_playstate(const lib::node& link) {
    constexpr lib::keyword<src_playstate> by_show[] = {{"new", src_play}, {"pause", src_pause}, {"replace", src_stop}};
    constexpr lib::keyword<src_playstate> by_playstate[] = {{"play", src_play}, {"pause", src_pause}};
    if (const auto state = lib::lookup(by_show, link.get_attribute("show"))) return *state;
    return lib::lookup(by_playstate, link.get_attribute("sourcePlaystate")).value_or(src_stop);
}

dst_playstate destination_playstate(const lib::node& link) {
    if (lib::view_of(link.get_attribute("external")) == "true") return dst_external;
    return lib::view_of(link.get_attribute("destinationPlaystate")) == "pause" ? dst_pause : dst_play;
}

common::state_component* state_of(const lib::node& element) {
    const lib::node_context* document = element.get_context();
    return document ? document->get_state() : nullptr;
}

/// Logs the first of the attributes that is missing.
bool has_required(const lib::node& command, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (command.get_attribute(name)) continue;
        lib::logger::get_logger()->trace("%s: missing required %s attribute", command.get_sig().c_str(), name);
        return false;
    }
    return true;
}

void send(const lib::node& command, common::state_component& state) {
    const lib::node* submission = command.get_context()->get_node(command.get_attribute("submission"));
    if (submission && submission->get_local_name() == "submission") return state.send(submission);
    lib::logger::get_logger()->trace("%s: submission attribute must be ID of a submission element",
                                     command.get_sig().c_str());
}

}  // namespace

void follow_link(const lib::node& link, time_node_context& context) {
    if (lib::view_of(link.get_attribute("nohref")) == "nohref" || !link.get_attribute("href")) return;
    context.show_link(&link, link.get_url("href"), source_playstate(link), destination_playstate(link),
                      link.get_attribute("target"));
}

void start_statecommand(const lib::node& command) {
    common::state_component* state = state_of(command);
    if (!state) return lib::logger::get_logger()->trace("%s: no state engine, ignoring", command.get_sig().c_str());

    const std::string& tag = command.get_local_name();
    const auto value_of = [&](const char* name) { return command.get_attribute(name); };
    if (tag == "setvalue" && has_required(command, {"ref", "value"}))
        state->set_value(value_of("ref"), value_of("value"));
    else if (tag == "newvalue" && has_required(command, {"name", "value"}))
        state->new_value(value_of("ref"), value_of("where"), value_of("name"), value_of("value"));
    else if (tag == "delvalue" && has_required(command, {"ref"}))
        state->del_value(value_of("ref"));
    else if (tag == "send" && has_required(command, {"submission"}))
        send(command, *state);
}

bool expr_holds(const lib::node& element) {
    const char* expr = element.get_attribute("expr");
    if (!expr) return true;
    if (common::state_component* state = state_of(element)) return state->bool_expression(expr);
    lib::logger::get_logger()->trace("No state engine, ignoring expr on %s", element.get_sig().c_str());
    return true;
}

}  // namespace velmora::smil2
