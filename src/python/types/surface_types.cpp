/*
 * Connects the player's display interfaces with Python in both directions. For each interface, a
 * method table lists what Python may call on a C++ object, and a bridge class has overrides that
 * forward C++ calls to a Python object. A table row leads straight to the native method or to a
 * small adapter that checks or reshapes the arguments. A bridge sends out a method name with the
 * arguments and converts the answer back to a C++ type. add_surface_types pairs the tables with
 * their bridges and registers them, so a change to an interface usually touches its row, its
 * override and sometimes its registration.
 */
#include "python/types/types.h"
#include "velmora/common/alignment.h"
#include "velmora/common/animation_destination.h"
#include "velmora/common/bgrenderer.h"
#include "velmora/common/gui_window.h"
#include "velmora/common/layout_manager.h"
#include "velmora/common/renderer.h"
#include "velmora/common/surface.h"
#include "velmora/common/surface_factory.h"
#include "velmora/common/surface_template.h"
#include "velmora/common/window_factory.h"
#include "velmora/lib/node.h"
#include "velmora/lib/transition_info.h"

#include <stdexcept>

namespace velmora::python {
namespace {

using namespace lib;
using namespace common;

// The rows hold pointers to virtual members. A call through such a pointer still dispatches on the
// object, so one row serves whatever concrete alignment is behind it.
constexpr method_def alignment_methods[] = {
    method<&alignment::get_image_fixpoint>("get_image_fixpoint", "(size image_size) -> (point _rv)"),
    method<&alignment::get_surface_fixpoint>("get_surface_fixpoint", "(size surface_size) -> (point _rv)"),
};

// __func__ is the bare name of the enclosing method, so the name of an override is also the name
// that is asked for on the Python side. Renaming an override or moving its body into a shared
// helper would change that name.
struct alignment_bridge : alignment, cpppybridge {
    point get_image_fixpoint(size image_size) const override { return call<point>(__func__, image_size); }
    point get_surface_fixpoint(size surface_size) const override { return call<point>(__func__, surface_size); }
};

constexpr method_def animation_notification_methods[] = {
    method<&animation_notification::animated>("animated", "() -> None"),
};

struct animation_notification_bridge : animation_notification, cpppybridge {
    // Methods without a result use call with no type argument. Those with a result name the type
    // that the Python answer has to be converted to, as alignment_bridge does with point.
    void animated() override { call(__func__); }
};

constexpr method_def gui_window_methods[] = {
    method<&gui_window::need_redraw>("need_redraw", "(rect r) -> None"),
    method<&gui_window::redraw_now>("redraw_now", "() -> None"),
    method<&gui_window::need_events>("need_events", "(bool want) -> None"),
};

struct gui_window_bridge : gui_window, cpppybridge {
    // The base class has no value to work with when the window is made from Python, so it gets a
    // null pointer. The overrides below don't use the base's implementation and go straight to
    // Python.
    gui_window_bridge() : gui_window(nullptr) {}

    void need_redraw(const rect& r) override { call(__func__, r); }
    void redraw_now() override { call(__func__); }
    void need_events(bool want) override { call(__func__, want); }
};

// Adapter for the table below. Python can pass any int, so the value is checked before a handler
// sees it: 0 and 1 go through, while 2 or -1 throws and the handler is not called. Calls in the
// other direction, from the player to a Python handler, don't pass through this check.
bool user_event(gui_events& self, const point& where, int what) {
    if (what != user_event_click && what != user_event_mouse_over)
        throw std::invalid_argument("a user event is a click (0) or a move (1)");
    // This is the member function, not a recursion: it dispatches to the handler's own override.
    return self.user_event(where, what);
}

// The number in nullable counts the Python arguments from zero and leaves out self, so nullable(1)
// on redraw means window, not dirty. The user_event row names the free function above instead of
// the member, which is what puts the check in the path.
constexpr method_def gui_events_methods[] = {
    method<&gui_events::redraw, nullable(1)>("redraw", "(rect dirty, gui_window* window) -> None"),
    method<user_event>("user_event", "(point where, int what) -> (bool _rv)"),
    method<&gui_events::transition_freeze_end>("transition_freeze_end", "(rect area) -> None"),
};

// Holds the overrides for the gui_events part of an interface, so that renderer_bridge and
// bgrenderer_bridge need not repeat them. Interface is the base class itself, which keeps a single
// line of inheritance with one gui_events in it. Deriving from both a gui_events bridge and
// renderer would give two, and these overrides would not reach the renderer's.
template <class Interface = gui_events>
struct gui_events_bridge : Interface, cpppybridge {
    void redraw(const rect& dirty, gui_window* window) override { call(__func__, dirty, window); }
    bool user_event(const point& where, int what) override { return call<bool>(__func__, where, what); }
    void transition_freeze_end(rect area) override { call(__func__, area); }
};

constexpr method_def renderer_methods[] = {
    method<&renderer::set_surface, nullable(0)>("set_surface", "(surface* destination) -> None"),
    method<&renderer::set_alignment, nullable(0)>("set_alignment", "(alignment* align) -> None"),
    method<&renderer::set_intransition>("set_intransition", "(transition_info* info) -> None"),
    method<&renderer::start_outtransition>("start_outtransition", "(transition_info* info) -> None"),
    method<&renderer::get_surface>("get_surface", "() -> (surface* _rv)"),
};

// cpppybridge comes in through gui_events_bridge. Listing it again here would add a second copy
// and make call ambiguous.
struct renderer_bridge : gui_events_bridge<renderer> {
    void set_surface(surface* destination) override { call(__func__, destination); }
    void set_alignment(const alignment* align) override { call(__func__, align); }
    void set_intransition(const transition_info* info) override { call(__func__, info); }
    void start_outtransition(const transition_info* info) override { call(__func__, info); }
    surface* get_surface() override { return call<surface*>(__func__); }
};

constexpr method_def bgrenderer_methods[] = {
    method<&bgrenderer::set_surface>("set_surface", "(surface* destination) -> None"),
    method<&bgrenderer::keep_as_background>("keep_as_background", "() -> None"),
    method<&bgrenderer::highlight, nullable(0)>("highlight", "(gui_window* window) -> None"),
};

// set_surface is written out again, as in renderer_bridge, because it is not part of gui_events
// and so cannot move into the shared template.
struct bgrenderer_bridge : gui_events_bridge<bgrenderer> {
    void set_surface(surface* destination) override { call(__func__, destination); }
    void keep_as_background() override { call(__func__); }
    void highlight(gui_window* window) override { call(__func__, window); }
};

/// Where a picture goes, and the part of it that shows there.
using fit = std::pair<rect, rect>;

// Python has no output parameters, so the rect returned and the rect written through the pointer
// are joined in one pair. Its order is that of the signature text: first the place on the surface,
// then the part of the picture. The pair reaches Python as a tuple of two (left, top, right,
// bottom) tuples.
fit fit_picture(surface& self, const size& src_size, const alignment* align) {
    fit result;
    result.first = self.get_fit_rect(src_size, &result.second, align);
    return result;
}

// Has a name of its own instead of overloading fit_picture, so that the table can use it as a
// template argument without having to select an overload.
fit fit_cropped(surface& self, const rect& src_crop_rect, const size& src_size, const alignment* align) {
    fit result;
    result.first = self.get_fit_rect(src_crop_rect, src_size, &result.second, align);
    return result;
}

// The reverse of the two functions above: splits a pair from Python into a return value and an
// output parameter. For ((10, 0, 110, 50), (0, 0, 200, 100)) it returns the first rect and stores
// the second in out_src_rect, which may be null if the caller doesn't want it.
rect unpack(const std::optional<fit>& answer, rect* out_src_rect) {
    // Without an answer the result is a default rect and out_src_rect is not written, so the
    // caller's rect keeps whatever it held before.
    if (!answer) return {};
    if (out_src_rect) *out_src_rect = answer->second;
    return answer->first;
}

// Python cannot overload by signature, so the two forms of need_redraw and of get_fit_rect get the
// suffixes _1 and _2. overload picks the C++ function meant, since a bare &surface::need_redraw
// would be ambiguous. For the adapters, nullable still leaves out self: align is 1 in fit_picture
// and 2 in fit_cropped.
constexpr method_def surface_methods[] = {
    method<&surface::show>("show", "(gui_events* renderer) -> None"),
    method<&surface::renderer_done>("renderer_done", "(gui_events* renderer) -> None"),
    method<overload<void(const rect&)>(&surface::need_redraw)>("need_redraw_1", "(rect r) -> None"),
    method<overload<void()>(&surface::need_redraw)>("need_redraw_2", "() -> None"),
    method<&surface::need_events>("need_events", "(bool want) -> None"),
    method<&surface::transition_done>("transition_done", "() -> None"),
    method<&surface::keep_as_background>("keep_as_background", "() -> None"),
    method<&surface::get_rect>("get_rect", "() -> (const rect& _rv)"),
    method<&surface::get_clipped_screen_rect>("get_clipped_screen_rect", "() -> (const rect& _rv)"),
    method<&surface::get_global_topleft>("get_global_topleft", "() -> (const point& _rv)"),
    method<fit_picture, nullable(1)>("get_fit_rect_1",
                                     "(size src_size, alignment* align) -> (rect _rv, rect out_src_rect)"),
    method<fit_cropped, nullable(2)>(
        "get_fit_rect_2", "(rect src_crop_rect, size src_size, alignment* align) -> (rect _rv, rect out_src_rect)"),
    method<&surface::get_crop_rect>("get_crop_rect", "(size src_size) -> (rect _rv)"),
    method<&surface::get_info, owners_result>("get_info", "() -> (const region_info* _rv)"),
    method<&surface::get_top_surface, owners_result>("get_top_surface", "() -> (surface* _rv)"),
    method<&surface::is_tiled>("is_tiled", "() -> (bool _rv)"),
    method<&surface::get_gui_window, owners_result>("get_gui_window", "() -> (gui_window* _rv)"),
    method<&surface::set_renderer_private_data>("set_renderer_private_data",
                                                "(renderer_private_id idd, renderer_private_data * data) -> None"),
    method<&surface::get_renderer_private_data>("get_renderer_private_data",
                                                "(renderer_private_id idd) -> (renderer_private_data * _rv)"),
    method<&surface::highlight>("highlight", "(bool on) -> None"),
};

// Overloads share one __func__, so both forms of need_redraw go out as "need_redraw", without the
// suffixes of the table. A surface written in Python has to tell them apart by the number of
// arguments: one rect, or none.
struct surface_bridge : surface, cpppybridge {
    void show(gui_events* renderer) override { call(__func__, renderer); }
    void renderer_done(gui_events* renderer) override { call(__func__, renderer); }
    void need_redraw(const rect& r) override { call(__func__, r); }
    void need_redraw() override { call(__func__); }
    void need_events(bool want) override { call(__func__, want); }
    void transition_done() override { call(__func__); }
    void keep_as_background() override { call(__func__); }
    rect get_rect() const override { return call<rect>(__func__); }
    rect get_clipped_screen_rect() const override { return call<rect>(__func__); }
    point get_global_topleft() const override { return call<point>(__func__); }
    // out_src_rect is not sent to Python. The Python method gets the size and the alignment and
    // returns both rects as a pair, which unpack distributes. attempt, unlike call, gives a result
    // that may be empty, and unpack handles that case.
    rect get_fit_rect(const size& src_size, rect* out_src_rect, const alignment* align) const override {
        return unpack(attempt<fit>(__func__, src_size, align), out_src_rect);
    }
    // Goes out under the same name as the form above, with the crop rect as an extra first
    // argument: three arguments here, two there.
    rect get_fit_rect(const rect& crop, const size& src_size, rect* out_src_rect,
                      const alignment* align) const override {
        return unpack(attempt<fit>(__func__, crop, src_size, align), out_src_rect);
    }
    rect get_crop_rect(const size& src_size) const override { return call<rect>(__func__, src_size); }
    const region_info* get_info() const override { return call<region_info*>(__func__); }
    surface* get_top_surface() override { return call<surface*>(__func__); }
    bool is_tiled() const override { return call<bool>(__func__); }
    // Python is not asked for tiles, and the table has no row for them. A surface made in Python
    // gives an empty result here, whatever its is_tiled answers.
    tile_positions get_tiles(size, rect) const override { return {}; }
    gui_window* get_gui_window() override { return call<gui_window*>(__func__); }
    void set_renderer_private_data(renderer_private_id idd, renderer_private_data* data) override {
        call(__func__, idd, data);
    }
    renderer_private_data* get_renderer_private_data(renderer_private_id idd) override {
        return call<renderer_private_data*>(__func__, idd);
    }
    void highlight(bool on) override { call(__func__, on); }
};

constexpr method_def window_factory_methods[] = {
    method<&window_factory::get_default_size>("get_default_size", "() -> (size _rv)"),
    method<&window_factory::new_window, nullable(2)>(
        "new_window", "(std::string name, size bounds, gui_events* handler) -> (gui_window* _rv)"),
    method<&window_factory::new_background_renderer>("new_background_renderer",
                                                     "(region_info* src) -> (bgrenderer* _rv)"),
    method<&window_factory::window_done>("window_done", "(std::string name) -> None"),
};

// The form of a pointer result matches the flag in the table. new_window, new_background_renderer,
// new_topsurface and get_alignment ask for owned<> and their rows have no result flag, whereas
// new_subsurface and activate ask for a plain pointer and their rows say part_result. Change both
// sides together.
struct window_factory_bridge : window_factory, cpppybridge {
    size get_default_size() override { return call<size>(__func__); }
    gui_window* new_window(const std::string& name, size bounds, gui_events* handler) override {
        return call<owned<gui_window>>(__func__, name, bounds, handler);
    }
    bgrenderer* new_background_renderer(const region_info* src) override {
        return call<owned<bgrenderer>>(__func__, src);
    }
    void window_done(const std::string& name) override { call(__func__, name); }
};

// Flags are combined with |. On new_subsurface, info is argument 0 and bgrend is argument 1, so
// both may be None and takes applies to bgrend alone.
constexpr method_def surface_template_methods[] = {
    method<&surface_template::new_subsurface, nullable(0) | nullable(1) | takes(1) | part_result>(
        "new_subsurface", "(region_info* info, bgrenderer* bgrend) -> (surface_template* _rv)"),
    method<&surface_template::activate, part_result>("activate", "() -> (surface* _rv)"),
};

// animated belongs to the base interface animation_notification, so its row is in that table and
// not in the one above. The override is still needed here, because this bridge doesn't derive from
// animation_notification_bridge.
struct surface_template_bridge : surface_template, cpppybridge {
    void animated() override { call(__func__); }
    surface_template* new_subsurface(const region_info* info, bgrenderer* bgrend) override {
        return call<surface_template*>(__func__, info, bgrend);
    }
    surface* activate() override { return call<surface*>(__func__); }
};

constexpr method_def surface_factory_methods[] = {
    method<&surface_factory::new_topsurface, nullable(0) | nullable(1) | takes(1)>(
        "new_topsurface", "(region_info* info, bgrenderer* bgrend, window_factory* wf) -> (surface_template* _rv)"),
};

// A top-level template is asked for as owned<>, unlike a subsurface template, which new_subsurface
// returns as a plain pointer.
struct surface_factory_bridge : surface_factory, cpppybridge {
    surface_template* new_topsurface(const region_info* info, bgrenderer* bgrend, window_factory* wf) override {
        return call<owned<surface_template>>(__func__, info, bgrend, wf);
    }
};

constexpr method_def layout_manager_methods[] = {
    method<&layout_manager::get_surface, part_result>("get_surface", "(node* node) -> (surface* _rv)"),
    method<&layout_manager::get_alignment>("get_alignment", "(node* node) -> (alignment* _rv)"),
    method<&layout_manager::get_animation_notification, part_result>("get_animation_notification",
                                                                     "(node* node) -> (animation_notification* _rv)"),
    method<&layout_manager::get_animation_destination, part_result>("get_animation_destination",
                                                                    "(node* node) -> (animation_destination* _rv)"),
};

// Of the four results, the alignment alone is asked for as owned<>. The surface and the two
// animation objects come back as plain pointers, in line with part_result in their rows.
struct layout_manager_bridge : layout_manager, cpppybridge {
    surface* get_surface(const node* n) override { return call<surface*>(__func__, n); }
    alignment* get_alignment(const node* n) override { return call<owned<alignment>>(__func__, n); }
    animation_notification* get_animation_notification(const node* n) override {
        return call<animation_notification*>(__func__, n);
    }
    animation_destination* get_animation_destination(const node* n) override {
        return call<animation_destination*>(__func__, n);
    }
};

}  // namespace

// The optional third type argument names the base interface. Bases are registered before the
// classes that build on them, gui_events before renderer and bgrenderer, and
// animation_notification before surface_template, because a Python class can only be created once
// its base exists. Keep that order when adding types.
void add_surface_types(PyObject* module) {
    add_interface<alignment, alignment_bridge>(module, "alignment", alignment_methods);
    add_interface<animation_notification, animation_notification_bridge>(module, "animation_notification",
                                                                         animation_notification_methods);
    add_interface<gui_window, gui_window_bridge>(module, "gui_window", gui_window_methods);
    // The empty brackets select the default Interface, which gives the bridge for a bare
    // gui_events handler.
    add_interface<gui_events, gui_events_bridge<>>(module, "gui_events", gui_events_methods);
    add_interface<renderer, renderer_bridge, gui_events>(module, "renderer", renderer_methods);
    add_interface<bgrenderer, bgrenderer_bridge, gui_events>(module, "bgrenderer", bgrenderer_methods);
    add_interface<surface, surface_bridge>(module, "surface", surface_methods);
    add_interface<window_factory, window_factory_bridge>(module, "window_factory", window_factory_methods);
    // Has to stay a reference: with a copy, the name added below would not reach the registered
    // class. It is added by hand because neither the table nor the bridge has a method of that
    // name.
    wrapped_class& templates = add_interface<surface_template, surface_template_bridge, animation_notification>(
        module, "surface_template", surface_template_methods);
    templates.operations.push_back("new_default_subsurface");  // looked for, but never called
    add_interface<surface_factory, surface_factory_bridge>(module, "surface_factory", surface_factory_methods);
    add_interface<layout_manager, layout_manager_bridge>(module, "layout_manager", layout_manager_methods);
}

}  // namespace velmora::python
