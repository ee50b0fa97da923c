/*
 * Gives Python the concrete none_window and none_window_factory classes, to construct and to call.
 * No bridge is registered for them, so the tables only carry calls from Python into C++.
 * add_none_gui_types ties each class to its table and its constructor.
 */
#include "python/types/types.h"
#include "velmora/common/region_info.h"
#include "velmora/gui/none_window.h"

namespace velmora::python {
namespace {

using namespace common;
using namespace gui::none;

constexpr method_def none_window_methods[] = {
    method<&none_window::need_redraw>("need_redraw", "(rect r) -> None"),
    method<&none_window::need_events>("need_events", "(bool want) -> None"),
    method<&none_window::redraw_now>("redraw_now", "() -> None"),
};

// nullable counts arguments from zero without self: name is 0, bounds is 1, so nullable(2) lets
// handler be None. The none_window constructor below repeats the mark for its own third argument.
constexpr method_def none_window_factory_methods[] = {
    method<&none_window_factory::new_window, nullable(2)>(
        "new_window", "(std::string name, size bounds, gui_events* handler) -> (gui_window* _rv)"),
    method<&none_window_factory::new_background_renderer>("new_background_renderer",
                                                          "(region_info* src) -> (bgrenderer* _rv)"),
};

}  // namespace

void add_none_gui_types(PyObject* module) {
    wrapped_class& window = add_class<none_window, gui_window>(module, "none_window", none_window_methods);
    window.constructors = {constructor<make<none_window, std::string, lib::size, gui_events*>, nullable(2)>};
    wrapped_class& factory =
        add_class<none_window_factory, window_factory>(module, "none_window_factory", none_window_factory_methods);
    factory.constructors = {constructor<make<none_window_factory>>};
}

}  // namespace velmora::python
