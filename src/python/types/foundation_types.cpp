#include "python/types/types.h"
#include "velmora/lib/event_processor.h"
#include "velmora/lib/parser_factory.h"
#include "velmora/lib/system_embedder.h"
#include "velmora/lib/transition_info.h"
#include "velmora/net/url.h"

#include <algorithm>

namespace velmora::python {
namespace {

using namespace lib;

constexpr method_def event_methods[] = {
    method<&event::fire>("fire", "() -> None"),
};

struct event_bridge : event, cpppybridge {
    void fire() override { call(__func__); }
};

/// The native events that an argument stands for: a Python event has one for each time that it was posted.
struct postings {
    std::vector<void*> events;
};

void read(PyObject* source, postings& result) {
    const wrapped_class& cls = *class_of<event>;
    if (source != Py_None && !Py_IS_TYPE(source, cls.type))
        result.events = cpppybridge::attached_to(source, cls);
    else if (void* const native = lend(source, cls))
        result.events = {native};
    else
        raise_required(cls);
}

bool cancel_event(event_processor& self, const postings& pe, event_priority priority) {
    return std::ranges::any_of(pe.events, [&](void* e) { return self.cancel_event(static_cast<event*>(e), priority); });
}

constexpr method_def event_processor_methods[] = {
    method<&event_processor::add_event, takes(0)>("add_event",
                                                  "(event* pe, timer::time_type t, event_priority priority) -> None"),
    method<&event_processor::cancel_all_events>("cancel_all_events", "() -> None"),
    method<cancel_event>("cancel_event", "(event* pe, event_priority priority) -> (bool _rv)"),
    method<&event_processor::serve_events>("serve_events", "() -> None"),
    method<&event_processor::get_timer, owners_result>("get_timer", "() -> (timer* _rv)"),
    method<&event_processor::stop_processor_thread>("stop_processor_thread", "() -> None"),
};

struct event_processor_bridge : event_processor, cpppybridge {
    void add_event(event* pe, timer::time_type t, event_priority priority) override { call(__func__, pe, t, priority); }
    void cancel_all_events() override { call(__func__); }
    bool cancel_event(event* pe, event_priority priority) override { return call<bool>(__func__, pe, priority); }
    void serve_events() override { call(__func__); }
    timer* get_timer() const override { return call<timer*>(__func__); }
    void stop_processor_thread() override { call(__func__); }
    void set_observer(event_processor_observer*) override {}
};

constexpr method_def parser_factory_methods[] = {
    method<&parser_factory::get_parser_name>("get_parser_name", "() -> (std::string _rv)"),
};

struct parser_factory_bridge : parser_factory, cpppybridge {
    xml_parser* new_parser(sax_content_handler*, sax_error_handler*) override { return nullptr; }
    std::string get_parser_name() override { return call<std::string>(__func__); }
};

constexpr method_def global_parser_factory_methods[] = {
    method<&global_parser_factory::add_factory, takes(0)>("add_factory", "(parser_factory* pf) -> None"),
};

bool parse(xml_parser& self, const bytes& buf, bool final) {
    return self.parse(buf.data.data(), buf.data.size(), final);
}

constexpr method_def xml_parser_methods[] = {
    method<parse>("parse", "(Buffer buf, bool final) -> (bool _rv)"),
};

struct xml_parser_bridge : xml_parser, cpppybridge {
    bool parse(const char* buf, std::size_t len, bool final) override {
        return call<bool>(__func__, bytes{{buf, len}}, final);
    }
    void set_content_handler(sax_content_handler*) override {}
    void set_error_handler(sax_error_handler*) override {}
};

constexpr method_def system_embedder_methods[] = {
    method<&system_embedder::show_file>("show_file", "(url href) -> None"),
};

struct system_embedder_bridge : system_embedder, cpppybridge {
    void show_file(const net::url& href) override { call(__func__, href); }
};

constexpr method_def timer_methods[] = {
    method<&timer::elapsed>("elapsed", "() -> (timer::time_type _rv)"),
    method<&timer::get_realtime_speed>("get_realtime_speed", "() -> (double _rv)"),
};

struct timer_bridge : timer, cpppybridge {
    time_type elapsed() const override { return call<time_type>(__func__); }
    double get_realtime_speed() const override { return call<double>(__func__); }
};

constexpr method_def timer_control_methods[] = {
    method<overload<timer::time_type() const>(&timer_control::elapsed)>("elapsed_1", "() -> (timer::time_type _rv)"),
    method<overload<timer::time_type(timer::time_type) const>(&timer_control::elapsed)>(
        "elapsed_2", "(timer::time_type pt) -> (timer::time_type _rv)"),
    method<&timer_control::start>("start", "(timer::time_type t) -> None"),
    method<&timer_control::stop>("stop", "() -> None"),
    method<&timer_control::pause>("pause", "() -> None"),
    method<&timer_control::resume>("resume", "() -> None"),
    method<&timer_control::set_speed>("set_speed", "(double speed) -> None"),
    method<&timer_control::set_time>("set_time", "(timer::time_type t) -> None"),
    method<&timer_control::get_speed>("get_speed", "() -> (double _rv)"),
    method<&timer_control::running>("running", "() -> (bool _rv)"),
    method<&timer_control::get_realtime_speed>("get_realtime_speed", "() -> (double _rv)"),
};

struct timer_control_bridge : timer_control, cpppybridge {
    time_type elapsed() const override { return call<time_type>(__func__); }
    double get_realtime_speed() const override { return call<double>(__func__); }
    time_type elapsed(time_type pt) const override { return call<time_type>(__func__, pt); }
    void start(time_type t) override { call(__func__, t); }
    void stop() override { call(__func__); }
    void pause() override { call(__func__); }
    void resume() override { call(__func__); }
    void set_speed(double speed) override { call(__func__, speed); }
    void set_time(time_type t) override { call(__func__, t); }
    double get_speed() const override { return call<double>(__func__); }
    bool running() const override { return call<bool>(__func__); }
};

transition_info* copy_transition_info(const transition_info* info) {
    return info ? new transition_info(info) : new transition_info;
}

}  // namespace

void add_foundation_types(PyObject* module) {
    add_interface<event, event_bridge>(module, "event", event_methods);
    add_interface<event_processor, event_processor_bridge>(module, "event_processor", event_processor_methods);
    add_interface<parser_factory, parser_factory_bridge>(module, "parser_factory", parser_factory_methods);
    add_class<global_parser_factory, parser_factory>(module, "global_parser_factory", global_parser_factory_methods);
    add_interface<xml_parser, xml_parser_bridge>(module, "xml_parser", xml_parser_methods);
    add_interface<system_embedder, system_embedder_bridge>(module, "system_embedder", system_embedder_methods);
    add_interface<timer, timer_bridge>(module, "timer", timer_methods);
    add_interface<timer_control, timer_control_bridge, timer>(module, "timer_control", timer_control_methods);
    add_class<timer_control_impl, timer_control>(module, "timer_control_impl", timer_control_methods);
    add_class<transition_info>(module, "transition_info").constructors = {
        constructor<make<transition_info>>,
        constructor<copy_transition_info, nullable(0)>,
    };
}

}  // namespace velmora::python
