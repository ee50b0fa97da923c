/*
 * Connects Python with the state interfaces in both directions: tables for calls into C++, bridges
 * for objects that Python implements. A state_component is made by a factory, and is given the
 * state_test_methods and the callbacks it may call back into, each of which can itself be a Python
 * object. add_state_types registers them all, then the global registry of factories, which has a
 * process-wide instance. Adding a factory to the registry is vetted first, so that it cannot be
 * added to itself.
 */
#include "python/types/types.h"
#include "velmora/common/state.h"

namespace velmora::python {

namespace {

using namespace common;
using lib::node;

// The odd doubled name is regular: it is the interface name, state_test_methods, with the usual
// _methods ending of the tables.
constexpr method_def state_test_methods_methods[] = {
    method<&state_test_methods::smil_audio_desc>("smil_audio_desc", "() -> (bool _rv)"),
    method<&state_test_methods::smil_bitrate>("smil_bitrate", "() -> (int _rv)"),
    method<&state_test_methods::smil_captions>("smil_captions", "() -> (bool _rv)"),
    method<&state_test_methods::smil_component>("smil_component", "(std::string uri) -> (bool _rv)"),
    method<&state_test_methods::smil_custom_test>("smil_custom_test", "(std::string name) -> (bool _rv)"),
    method<&state_test_methods::smil_cpu>("smil_cpu", "() -> (std::string _rv)"),
    method<&state_test_methods::smil_language>("smil_language", "(std::string lang) -> (float _rv)"),
    method<&state_test_methods::smil_operating_system>("smil_operating_system", "() -> (std::string _rv)"),
    method<&state_test_methods::smil_overdub_or_subtitle>("smil_overdub_or_subtitle", "() -> (std::string _rv)"),
    method<&state_test_methods::smil_required>("smil_required", "(std::string uri) -> (bool _rv)"),
    method<&state_test_methods::smil_screen_depth>("smil_screen_depth", "() -> (int _rv)"),
    method<&state_test_methods::smil_screen_height>("smil_screen_height", "() -> (int _rv)"),
    method<&state_test_methods::smil_screen_width>("smil_screen_width", "() -> (int _rv)"),
};

// String parameters are taken by value because the interface declares them so; changing one to a
// const reference would no longer override it. String results are also values, so no holder is
// needed to keep them alive.
struct state_test_methods_bridge : state_test_methods, cpppybridge {
    bool smil_audio_desc() const override { return call<bool>(__func__); }
    int smil_bitrate() const override { return call<int>(__func__); }
    bool smil_captions() const override { return call<bool>(__func__); }
    bool smil_component(std::string uri) const override { return call<bool>(__func__, uri); }
    bool smil_custom_test(std::string name) const override { return call<bool>(__func__, name); }
    std::string smil_cpu() const override { return call<std::string>(__func__); }
    // The result is a float where the neighbouring tests with a string argument give a bool, so an
    // implementation can return a degree of match such as 0.5. Using call<bool> here would flatten
    // that to 1.
    float smil_language(std::string lang) const override { return call<float>(__func__, lang); }
    std::string smil_operating_system() const override { return call<std::string>(__func__); }
    std::string smil_overdub_or_subtitle() const override { return call<std::string>(__func__); }
    bool smil_required(std::string uri) const override { return call<bool>(__func__, uri); }
    int smil_screen_depth() const override { return call<int>(__func__); }
    int smil_screen_height() const override { return call<int>(__func__); }
    int smil_screen_width() const override { return call<int>(__func__); }
};

constexpr method_def state_change_callback_methods[] = {
    method<&state_change_callback::on_state_change>("on_state_change", "(char* ref) -> None"),
};

// A Python object of this kind is what want_state_change takes as cb. ref is handed on unchanged,
// so one callback can tell apart several references it was registered for.
struct state_change_callback_bridge : state_change_callback, cpppybridge {
    void on_state_change(const char* ref) override { call(__func__, ref); }
};

// In new_value the marks are joined with | and count from zero, so ref and where may be None,
// while name and expr may not. No other row accepts None for a pointer argument.
constexpr method_def state_component_methods[] = {
    method<&state_component::register_state_test_methods>("register_state_test_methods",
                                                          "(state_test_methods* stm) -> None"),
    method<&state_component::declare_state>("declare_state", "(node* state) -> None"),
    method<&state_component::bool_expression>("bool_expression", "(char* expr) -> (bool _rv)"),
    method<&state_component::set_value>("set_value", "(char* var, char* expr) -> None"),
    method<&state_component::new_value, nullable(0) | nullable(1)>(
        "new_value", "(char* ref, char* where, char* name, char* expr) -> None"),
    method<&state_component::del_value>("del_value", "(char* ref) -> None"),
    method<&state_component::send>("send", "(node* submission) -> None"),
    method<&state_component::string_expression>("string_expression", "(char* expr) -> (std::string _rv)"),
    method<&state_component::want_state_change>("want_state_change", "(char* ref, state_change_callback* cb) -> None"),
};

struct state_component_bridge : state_component, cpppybridge {
    void register_state_test_methods(state_test_methods* stm) override { call(__func__, stm); }
    void declare_state(const node* state) override { call(__func__, state); }
    bool bool_expression(const char* expr) override { return call<bool>(__func__, expr); }
    void set_value(const char* var, const char* expr) override { call(__func__, var, expr); }
    // ref and where can be null here, matching the two nullable marks in the table. The order of
    // the four strings matters and the compiler cannot check it, as they share one type.
    void new_value(const char* ref, const char* where, const char* name, const char* expr) override {
        call(__func__, ref, where, name, expr);
    }
    void del_value(const char* ref) override { call(__func__, ref); }
    void send(const node* submission) override { call(__func__, submission); }
    std::string string_expression(const char* expr) override { return call<std::string>(__func__, expr); }
    void want_state_change(const char* ref, state_change_callback* cb) override { call(__func__, ref, cb); }
};

constexpr method_def state_component_factory_methods[] = {
    method<&state_component_factory::new_state_component>("new_state_component",
                                                          "(char* uri) -> (state_component* _rv)"),
};

// A template for the same reason as the other factory bridge: the registry's bridge needs this
// override on its own interface, with a single cpppybridge base.
template <class Interface = state_component_factory>
struct state_component_factory_bridge : Interface, cpppybridge {
    state_component* new_state_component(const char* uri) override {
        // The component is new and the caller gets only a bare pointer, so owned moves it out of
        // Python's hands. Without that, the component could go away together with the Python
        // result while C++ still uses it.
        return call<owned<state_component>>(__func__, uri);
    }
};

/// Refuses the registry itself, as the registry does.
void refuse_itself(const void* self, PyObject* argument) {
    // An argument for which as_wrapper gives null leaves added null as well, and is not refused by
    // this check.
    const pycppbridgeObject* const wrapper = as_wrapper(argument);
    // Fetched as state_component_factory so that it is comparable with the registry's address
    // below, which is converted to that same base.
    const void* const added = wrapper ? wrapper->native.as(*class_of<common::state_component_factory>) : nullptr;
    const auto* const registry = static_cast<const common::global_state_component_factory*>(self);
    // The registry is converted to its base before the comparison because a base subobject need
    // not start at the address of the whole object; comparing self directly could miss a match.
    // Example: for r.add_factory(r), both sides are the state_component_factory part of r, so the
    // addresses are equal and a ValueError is raised. Another registry has another address and
    // passes.
    if (added && added == static_cast<const common::state_component_factory*>(registry))
        raise(PyExc_ValueError, "a global_state_component_factory cannot be added to itself");
}

constexpr vetting not_itself{refuse_itself};

// vetted(0, not_itself) applies the check to sf, the first argument after self. The check belongs
// to this row, so it covers calls that come from Python through the table.
constexpr method_def global_state_component_factory_methods[] = {
    method<&global_state_component_factory::add_factory, vetted(0, not_itself)>(
        "add_factory", "(state_component_factory* sf) -> None"),
};

// Supplies add_factory on top of the inherited new_state_component, so a Python subclass can
// replace both.
struct global_state_component_factory_bridge : state_component_factory_bridge<global_state_component_factory> {
    void add_factory(state_component_factory* sf) override { call(__func__, sf); }
};

}  // namespace

// state_component_factory comes before the registry, which names it as its base class.
void add_state_types(PyObject* module) {
    add_interface<state_test_methods, state_test_methods_bridge>(module, "state_test_methods",
                                                                 state_test_methods_methods);
    add_interface<state_change_callback, state_change_callback_bridge>(module, "state_change_callback",
                                                                       state_change_callback_methods);
    add_interface<state_component, state_component_bridge>(module, "state_component", state_component_methods);
    add_interface<state_component_factory, state_component_factory_bridge<>>(module, "state_component_factory",
                                                                             state_component_factory_methods);
    wrapped_class& registry =
        add_interface<global_state_component_factory, global_state_component_factory_bridge, state_component_factory>(
            module, "global_state_component_factory", global_state_component_factory_methods);
    // Gives the wrapper class access to the one registry of the process. The function is called
    // when the lambda runs, not here, so registering the type does not by itself fetch the
    // registry.
    registry.process_wide = []() -> void* { return get_global_state_component_factory(); };
}

}  // namespace velmora::python
