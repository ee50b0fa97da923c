/*
 * Lets Python both call and implement the playback interfaces. A call from Python goes through a
 * method_def table to the C++ member; a call from C++ on an object implemented in Python goes
 * through a bridge struct, whose override forwards to the Python method of the same name.
 * add_playback_types pairs each table with its bridge. Factories hand over new playables as owned
 * objects, and a registry of factories is vetted for circles before another is added to it. A
 * virtual that Python should both call and override needs an entry in its table and in its bridge.
 */
#include "python/types/types.h"
#include "velmora/common/playable.h"
#include "velmora/common/playable_registry.h"
#include "velmora/common/player.h"
#include "velmora/common/renderer.h"
#include "velmora/lib/document.h"
#include "velmora/net/datasource.h"

namespace velmora::python {
namespace {

using namespace lib;
using namespace common;

// get_renderer returns something that belongs to the playable, hence part_result: Python must not
// treat it as a new object of its own. new_playable further down does make an object and carries
// no such mark.
constexpr method_def playable_methods[] = {
    method<&playable::start>("start", "(double t) -> None"),
    method<&playable::stop>("stop", "() -> None"),
    method<&playable::pause>("pause", "(pause_display d) -> None"),
    method<&playable::resume>("resume", "() -> None"),
    method<&playable::seek>("seek", "(double t) -> None"),
    method<&playable::wantclicks>("wantclicks", "(bool want) -> None"),
    method<&playable::preroll>("preroll", "(double when, double where, double how_much) -> None"),
    method<&playable::get_dur>("get_dur", "() -> (duration _rv)"),
    method<&playable::get_cookie>("get_cookie", "() -> (playable::cookie_type _rv)"),
    method<&playable::get_renderer, part_result>("get_renderer", "() -> (renderer* _rv)"),
};

// __func__ is the unqualified name of the override it stands in, so start(2.0) asks Python for a
// method named start with the argument 2.0. Renaming an override changes which Python method is
// sought, and moving the call into a lambda or a shared helper would pass that function's name
// instead.
struct playable_bridge : playable, cpppybridge {
    void start(double t) override { call(__func__, t); }
    void stop() override { call(__func__); }
    void pause(pause_display d) override { call(__func__, d); }
    void resume() override { call(__func__); }
    void seek(double t) override { call(__func__, t); }
    void wantclicks(bool want) override { call(__func__, want); }
    void preroll(double when, double where, double how_much) override { call(__func__, when, where, how_much); }
    // The result type has to be spelled out, since it cannot be deduced from the arguments of
    // call. The overrides that return nothing leave it out.
    duration get_dur() override { return call<duration>(__func__); }
    cookie_type get_cookie() const override { return call<cookie_type>(__func__); }
    renderer* get_renderer() override { return call<renderer*>(__func__); }
};

// Each event starts with a cookie of the type that is given to new_playable, so one notification
// object can serve several playables and tell them apart by n.
constexpr method_def playable_notification_methods[] = {
    method<&playable_notification::started>("started", "(playable::cookie_type n, double t) -> None"),
    method<&playable_notification::stopped>("stopped", "(playable::cookie_type n, double t) -> None"),
    method<&playable_notification::stalled>("stalled", "(playable::cookie_type n, double t) -> None"),
    method<&playable_notification::unstalled>("unstalled", "(playable::cookie_type n, double t) -> None"),
    method<&playable_notification::clicked>("clicked", "(playable::cookie_type n, double t) -> None"),
    method<&playable_notification::pointed>("pointed", "(playable::cookie_type n, double t) -> None"),
    method<&playable_notification::transitioned>("transitioned", "(playable::cookie_type n, double t) -> None"),
    method<&playable_notification::marker_seen>("marker_seen",
                                                "(playable::cookie_type n, char* name, double t) -> None"),
};

struct playable_notification_bridge : playable_notification, cpppybridge {
    void started(cookie_type n, double t) override { call(__func__, n, t); }
    void stopped(cookie_type n, double t) override { call(__func__, n, t); }
    void stalled(cookie_type n, double t) override { call(__func__, n, t); }
    void unstalled(cookie_type n, double t) override { call(__func__, n, t); }
    void clicked(cookie_type n, double t) override { call(__func__, n, t); }
    void pointed(cookie_type n, double t) override { call(__func__, n, t); }
    void transitioned(cookie_type n, double t) override { call(__func__, n, t); }
    void marker_seen(cookie_type n, const char* name, double t) override { call(__func__, n, name, t); }
};

constexpr method_def playable_factory_methods[] = {
    method<&playable_factory::new_playable>(
        "new_playable",
        "(playable_notification* context, playable::cookie_type cookie, node* node, event_processor* evp) "
        "-> (playable* _rv)"),
    method<&playable_factory::new_aux_audio_playable>(
        "new_aux_audio_playable", "(playable_notification* context, playable::cookie_type cookie, node* node, "
                                  "event_processor* evp, audio_datasource* src) -> (playable* _rv)"),
};

// Interface is a parameter so that the bridge for global_playable_factory can reuse these
// overrides without inheriting playable_factory or cpppybridge a second time. Whatever is passed
// must have both virtuals, or the override specifiers fail to compile. call is found unqualified
// because cpppybridge does not depend on the parameter.
template <class Interface = playable_factory>
struct playable_factory_bridge : Interface, cpppybridge {
    playable* new_playable(playable_notification* context, playable::cookie_type cookie, const node* n,
                           event_processor* evp) override {
        // owned<playable> takes the new object over from Python, because the caller receives a
        // bare pointer that has to outlive the Python result of this call. A plain playable*, as
        // used for the renderer above, would not express that transfer.
        return call<owned<playable>>(__func__, context, cookie, n, evp);
    }
    playable* new_aux_audio_playable(playable_notification* context, playable::cookie_type cookie, const node* n,
                                     event_processor* evp, net::audio_datasource* src) override {
        return call<owned<playable>>(__func__, context, cookie, n, evp, src);
    }
};

/// Refuses a registry that asks the one that it would be added to, as the registry itself does.
void refuse_circle(const void* self, PyObject* argument) {
    using common::global_playable_factory_impl;
    // A null wrapper is not refused here: added then stays null, the dynamic_cast of a null
    // pointer gives null, and the function returns without raising.
    const pycppbridgeObject* const wrapper = as_wrapper(argument);
    if (wrapper) expect_alive(*wrapper);  // before its class is asked
    // The pointer is fetched as a playable_factory because it travels as void* and is cast back to
    // exactly that type below. Asking for another class here could give an address that the
    // static_cast would misread.
    const void* const added = wrapper ? wrapper->native.as(*class_of<common::playable_factory>) : nullptr;
    const auto* const registry = static_cast<const common::global_playable_factory*>(self);
    // Only the registry implementation can ask other factories, so the dynamic_cast sorts out the
    // rest: for an ordinary factory it yields null and the factory is accepted.
    const auto* const asking =
        dynamic_cast<const global_playable_factory_impl*>(static_cast<const common::playable_factory*>(added));
    // Example: registry A already asks B, and Python calls B.add_factory(A). Then self is B and
    // asking is A, A->asks(B) is true, and the call ends in a ValueError. Were it let through, a
    // request could go from A to B and back without end.
    if (asking && asking->asks(registry))
        raise(PyExc_ValueError, "a global_playable_factory cannot be added to one that it asks");
}

// Has static storage, being at namespace scope, so the constexpr table below can refer to it.
constexpr vetting no_circles{refuse_circle};

// Both marks concern argument 0, which is rf, as self is not counted. The vetting function gets
// self separately, so it can compare the registry with the factory offered to it.
constexpr method_def global_playable_factory_methods[] = {
    method<&global_playable_factory::add_factory, takes(0) | vetted(0, no_circles)>("add_factory",
                                                                                    "(playable_factory* rf) -> None"),
};

// Inherits the two factory overrides through the template and adds the one method that only the
// registry has. All three share the single cpppybridge base.
struct global_playable_factory_bridge : playable_factory_bridge<global_playable_factory> {
    void add_factory(playable_factory* rf) override { call(__func__, rf); }
};

// node_focussed accepts None for its node, unlike node_started and node_stopped, so an
// implementation must be ready for a focus event that names no node.
constexpr method_def player_feedback_methods[] = {
    method<&player_feedback::document_loaded>("document_loaded", "(document* doc) -> None"),
    method<&player_feedback::document_started>("document_started", "() -> None"),
    method<&player_feedback::document_stopped>("document_stopped", "() -> None"),
    method<&player_feedback::node_started>("node_started", "(node* n) -> None"),
    method<&player_feedback::node_stopped>("node_stopped", "(node* n) -> None"),
    method<&player_feedback::node_focussed, nullable(0)>("node_focussed", "(node* n) -> None"),
};

struct player_feedback_bridge : player_feedback, cpppybridge {
    void document_loaded(document* doc) override { call(__func__, doc); }
    void document_started() override { call(__func__); }
    void document_stopped() override { call(__func__); }
    void node_started(const node* n) override { call(__func__, n); }
    void node_stopped(const node* n) override { call(__func__, n); }
    void node_focussed(const node* n) override { call(__func__, n); }
};

// The timer and the event processor are parts of the player and are marked so. set_feedback,
// goto_node and highlight accept None, which reaches the player as a null pointer; a C++ player
// has to cope with that in these three.
constexpr method_def player_methods[] = {
    method<&player::initialize>("initialize", "() -> None"),
    method<&player::get_timer, part_result>("get_timer", "() -> (timer* _rv)"),
    method<&player::get_evp, part_result>("get_evp", "() -> (event_processor* _rv)"),
    method<&player::start>("start", "() -> None"),
    method<&player::stop>("stop", "() -> None"),
    method<&player::pause>("pause", "() -> None"),
    method<&player::resume>("resume", "() -> None"),
    method<&player::is_playing>("is_playing", "() -> (bool _rv)"),
    method<&player::is_pausing>("is_pausing", "() -> (bool _rv)"),
    method<&player::is_done>("is_done", "() -> (bool _rv)"),
    method<&player::after_mousemove>("after_mousemove", "() -> (int _rv)"),
    method<&player::before_mousemove>("before_mousemove", "(int cursor) -> None"),
    method<&player::on_char>("on_char", "(int ch) -> None"),
    method<&player::on_state_change>("on_state_change", "(char* ref) -> None"),
    method<&player::on_focus_advance>("on_focus_advance", "() -> None"),
    method<&player::on_focus_activate>("on_focus_activate", "() -> None"),
    method<&player::set_feedback, nullable(0)>("set_feedback", "(player_feedback* fb) -> None"),
    method<&player::goto_node, nullable(0)>("goto_node", "(node* n) -> (bool _rv)"),
    method<&player::highlight, nullable(0)>("highlight", "(node* n) -> (bool _rv)"),
};

// Overrides keep the constness of the interface, as in is_playing. A signature that drifts from
// player fails to compile because of override, rather than quietly leaving C++ calls out of
// Python's reach.
struct player_bridge : player, cpppybridge {
    void on_state_change(const char* ref) override { call(__func__, ref); }
    void initialize() override { call(__func__); }
    timer* get_timer() override { return call<timer*>(__func__); }
    event_processor* get_evp() override { return call<event_processor*>(__func__); }
    void start() override { call(__func__); }
    void stop() override { call(__func__); }
    void pause() override { call(__func__); }
    void resume() override { call(__func__); }
    bool is_playing() const override { return call<bool>(__func__); }
    bool is_pausing() const override { return call<bool>(__func__); }
    bool is_done() const override { return call<bool>(__func__); }
    int after_mousemove() override { return call<int>(__func__); }
    void before_mousemove(int cursor) override { call(__func__, cursor); }
    void on_char(int ch) override { call(__func__, ch); }
    void on_focus_advance() override { call(__func__); }
    void on_focus_activate() override { call(__func__); }
    void set_feedback(player_feedback* fb) override { call(__func__, fb); }
    bool goto_node(const node* n) override { return call<bool>(__func__, n); }
    bool highlight(const node* n) override { return call<bool>(__func__, n); }
};

}  // namespace

// playable_factory is registered ahead of global_playable_factory, which names it as its base
// class. Keep a base before the classes derived from it.
void add_playback_types(PyObject* module) {
    add_interface<playable, playable_bridge>(module, "playable", playable_methods);
    add_interface<playable_notification, playable_notification_bridge>(module, "playable_notification",
                                                                       playable_notification_methods);
    add_interface<playable_factory, playable_factory_bridge<>>(module, "playable_factory", playable_factory_methods);
    wrapped_class& registry = add_interface<global_playable_factory, global_playable_factory_bridge, playable_factory>(
        module, "global_playable_factory", global_playable_factory_methods);
    // The lambda captures nothing and states its void* return type, so the typed pointer is
    // converted on return and the lambda itself can serve as a plain function pointer.
    registry.process_wide = []() -> void* { return get_process_wide_playable_factory(); };
    registry.unwraps_as_base = true;  // so that a registry sees the registries in it, which it must not come back to
    add_interface<player_feedback, player_feedback_bridge>(module, "player_feedback", player_feedback_methods);
    add_interface<player, player_bridge>(module, "player", player_methods);
}

}  // namespace velmora::python
