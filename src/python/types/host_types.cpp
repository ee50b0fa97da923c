#include "python/types/types.h"
#include "velmora/common/gui_player.h"
#include "velmora/common/playable.h"
#include "velmora/common/window_factory.h"
#include "velmora/lib/document.h"
#include "velmora/lib/parser_factory.h"
#include "velmora/net/datasource_factory.h"

#include <stdexcept>

namespace velmora::python {
namespace {

using namespace lib;
using namespace net;
using namespace common;

constexpr method_def embedder_methods[] = {
    method<&embedder::close, nullable(0)>("close", "(player* p) -> None"),
    method<&embedder::open, nullable(2)>("open", "(url newdoc, bool start, player* old) -> None"),
    method<&embedder::done, nullable(0)>("done", "(player* p) -> None"),
    method<&embedder::starting, nullable(0)>("starting", "(player* p) -> None"),
    method<&embedder::aux_open>("aux_open", "(url href) -> (bool _rv)"),
};

struct embedder_bridge : embedder, cpppybridge {
    void show_file(const url& href) override { call(__func__, href); }
    void close(player* p) override { call(__func__, p); }
    void open(url newdoc, bool start, player* old) override { call(__func__, newdoc, start, old); }
    void done(player* p) override { call(__func__, p); }
    void starting(player* p) override { call(__func__, p); }
    bool aux_open(const url& href) override { return call<bool>(__func__, href); }
};

constexpr method_def factories_methods[] = {
    method<&factories::init_factories>("init_factories", "() -> None"),
    method<&factories::init_playable_factory>("init_playable_factory", "() -> None"),
    method<&factories::init_window_factory>("init_window_factory", "() -> None"),
    method<&factories::init_datasource_factory>("init_datasource_factory", "() -> None"),
    method<&factories::init_parser_factory>("init_parser_factory", "() -> None"),
    method<&factories::init_node_factory>("init_node_factory", "() -> None"),
    method<&factories::init_state_component_factory>("init_state_component_factory", "() -> None"),
    method<&factories::get_playable_factory, kept_result>("get_playable_factory",
                                                          "() -> (global_playable_factory* _rv)"),
    method<&factories::get_window_factory>("get_window_factory", "() -> (window_factory* _rv)"),
    method<&factories::get_datasource_factory, kept_result>("get_datasource_factory",
                                                            "() -> (datasource_factory* _rv)"),
    method<&factories::get_parser_factory>("get_parser_factory", "() -> (global_parser_factory* _rv)"),
    method<&factories::get_node_factory>("get_node_factory", "() -> (node_factory* _rv)"),
    method<&factories::get_state_component_factory, kept_result>("get_state_component_factory",
                                                                 "() -> (global_state_component_factory* _rv)"),
    method<&factories::set_playable_factory, keeps<&factories::get_playable_factory>(0) | nullable(0)>(
        "set_playable_factory", "(global_playable_factory* pf) -> None"),
    method<&factories::set_window_factory, nullable(0)>("set_window_factory", "(window_factory* wf) -> None"),
    method<&factories::set_datasource_factory, keeps<&factories::get_datasource_factory>(0) | nullable(0)>(
        "set_datasource_factory", "(datasource_factory* df) -> None"),
    method<&factories::set_parser_factory, nullable(0)>("set_parser_factory", "(global_parser_factory* pf) -> None"),
    method<&factories::set_node_factory, nullable(0)>("set_node_factory", "(node_factory* nf) -> None"),
    method<&factories::set_state_component_factory, keeps<&factories::get_state_component_factory>(0) | nullable(0)>(
        "set_state_component_factory", "(global_state_component_factory* sf) -> None"),
};

struct factories_bridge : factories, cpppybridge {
    void init_factories() override { call(__func__); }
    void init_playable_factory() override { call(__func__); }
    void init_window_factory() override { call(__func__); }
    void init_datasource_factory() override { call(__func__); }
    void init_parser_factory() override { call(__func__); }
    void init_node_factory() override { call(__func__); }
    void init_state_component_factory() override { call(__func__); }
    global_playable_factory* get_playable_factory() const override { return call<global_playable_factory*>(__func__); }
    window_factory* get_window_factory() const override { return call<window_factory*>(__func__); }
    datasource_factory* get_datasource_factory() const override { return call<datasource_factory*>(__func__); }
    global_parser_factory* get_parser_factory() const override { return call<global_parser_factory*>(__func__); }
    node_factory* get_node_factory() const override { return call<node_factory*>(__func__); }
    global_state_component_factory* get_state_component_factory() const override {
        return call<global_state_component_factory*>(__func__);
    }
    void set_playable_factory(global_playable_factory* pf) override { call(__func__, pf); }
    void set_window_factory(window_factory* wf) override { call(__func__, wf); }
    void set_datasource_factory(datasource_factory* df) override { call(__func__, df); }
    void set_parser_factory(global_parser_factory* pf) override { call(__func__, pf); }
    void set_node_factory(node_factory* nf) override { call(__func__, nf); }
    void set_state_component_factory(global_state_component_factory* sf) override { call(__func__, sf); }
};

std::pair<int, int> get_size(gui_screen& self) {
    std::pair<int, int> result;
    self.get_size(&result.first, &result.second);
    return result;
}

constexpr method_def gui_screen_methods[] = {
    method<get_size>("get_size", "() -> (int width, int height)"),
};

struct gui_screen_bridge : gui_screen, cpppybridge {
    void get_size(int* width, int* height) override {
        if (const auto answer = attempt<std::pair<int, int>>(__func__)) std::tie(*width, *height) = *answer;
    }
    bool get_screenshot(const char*, char**, std::size_t*) override { return false; }
};

/// Null for a bridge, whose Python object keeps the player.
player* own_player(const gui_player& self) {
    return self.gui_player::get_player();
}

void expect_factories(const gui_player& self) {
    if (!self.get_playable_factory() || !self.get_window_factory() || !self.get_datasource_factory() ||
        !self.get_parser_factory())
        throw std::runtime_error("playing needs the playable, window, data-source and parser factories");
}

void play(gui_player& self) {
    if (own_player(self)) expect_factories(self);
    self.play();
}

void restart(gui_player& self, bool reparse) {
    player* const current = own_player(self);
    if (current && current->is_in_step())
        throw std::runtime_error("a player cannot be replaced from a playable or from one of its events");
    if (current && (self.is_play_active() || self.is_pause_active())) expect_factories(self);
    self.restart(reparse);
}

constexpr method_def gui_player_methods[] = {
    method<&gui_player::init_playable_factory>("init_playable_factory", "() -> None"),
    method<&gui_player::init_window_factory>("init_window_factory", "() -> None"),
    method<&gui_player::init_datasource_factory>("init_datasource_factory", "() -> None"),
    method<&gui_player::init_parser_factory>("init_parser_factory", "() -> None"),
    method<&gui_player::init_plugins>("init_plugins", "() -> None"),
    method<play>("play", "() -> None"),
    method<&gui_player::stop>("stop", "() -> None"),
    method<&gui_player::pause>("pause", "() -> None"),
    method<restart>("restart", "(bool reparse) -> None"),
    method<&gui_player::goto_node, nullable(0)>("goto_node", "(node* n) -> None"),
    method<&gui_player::is_play_enabled>("is_play_enabled", "() -> (bool _rv)"),
    method<&gui_player::is_stop_enabled>("is_stop_enabled", "() -> (bool _rv)"),
    method<&gui_player::is_pause_enabled>("is_pause_enabled", "() -> (bool _rv)"),
    method<&gui_player::is_play_active>("is_play_active", "() -> (bool _rv)"),
    method<&gui_player::is_stop_active>("is_stop_active", "() -> (bool _rv)"),
    method<&gui_player::is_pause_active>("is_pause_active", "() -> (bool _rv)"),
    method<&gui_player::before_mousemove>("before_mousemove", "(int cursor) -> None"),
    method<&gui_player::after_mousemove>("after_mousemove", "() -> (int _rv)"),
    method<&gui_player::on_char>("on_char", "(int c) -> None"),
    method<&gui_player::on_focus_advance>("on_focus_advance", "() -> None"),
    method<&gui_player::on_focus_activate>("on_focus_activate", "() -> None"),
    method<&gui_player::get_document>("get_document", "() -> (document* _rv)"),
    method<&gui_player::set_document, nullable(0)>("set_document", "(document* doc) -> None"),
    method<&gui_player::get_embedder>("get_embedder", "() -> (embedder* _rv)"),
    method<&gui_player::set_embedder, nullable(0)>("set_embedder", "(embedder* em) -> None"),
    method<&gui_player::get_player, kept_result>("get_player", "() -> (player* _rv)"),
    method<&gui_player::set_player, keeps<&gui_player::get_player>(0) | nullable(0) | spares_replaced>(
        "set_player", "(player* pl) -> None"),
    method<&gui_player::get_url>("get_url", "() -> (url _rv)"),
    method<&gui_player::get_gui_screen>("get_gui_screen", "() -> (gui_screen* _rv)"),
};

/// The operations that it only inherits from `factories` work on its own, native record.
struct gui_player_bridge : gui_player, cpppybridge {
    void init_playable_factory() override { call(__func__); }
    void init_window_factory() override { call(__func__); }
    void init_datasource_factory() override { call(__func__); }
    void init_parser_factory() override { call(__func__); }
    void init_plugins() override { call(__func__); }
    void play() override { call(__func__); }
    void stop() override { call(__func__); }
    void pause() override { call(__func__); }
    void restart(bool reparse) override { call(__func__, reparse); }
    void goto_node(const node* n) override { call(__func__, n); }
    bool is_play_enabled() const override { return call<bool>(__func__); }
    bool is_stop_enabled() const override { return call<bool>(__func__); }
    bool is_pause_enabled() const override { return call<bool>(__func__); }
    bool is_play_active() const override { return call<bool>(__func__); }
    bool is_stop_active() const override { return call<bool>(__func__); }
    bool is_pause_active() const override { return call<bool>(__func__); }
    void before_mousemove(int cursor) override { call(__func__, cursor); }
    int after_mousemove() override { return call<int>(__func__); }
    void on_char(int c) override { call(__func__, c); }
    void on_focus_advance() override { call(__func__); }
    void on_focus_activate() override { call(__func__); }
    document* get_document() const override { return call<document*>(__func__); }
    void set_document(document* doc) override { call(__func__, doc); }
    embedder* get_embedder() const override { return call<embedder*>(__func__); }
    void set_embedder(embedder* em) override { call(__func__, em); }
    player* get_player() const override { return call<player*>(__func__); }
    void set_player(player* pl) override { call(__func__, pl); }
    url get_url() const override { return call<url>(__func__); }
    gui_screen* get_gui_screen() override { return call<gui_screen*>(__func__); }
};

/// A GUI player as a factories record, which asks Python for everything. Neither of the two is ever deleted.
struct gui_player_record_bridge : factories_bridge {
    void init_playable_factory() override { host->init_playable_factory(); }
    void init_window_factory() override { host->init_window_factory(); }
    void init_datasource_factory() override { host->init_datasource_factory(); }
    void init_parser_factory() override { host->init_parser_factory(); }

    gui_player* host = nullptr;
};

/// The record is made first, so that it is the one found where the object is wanted as a record.
void* new_gui_player_bridges(PyObject* target) {
    if (!as_wrapper(target)) return new_bridge<gui_player, gui_player_bridge>(target);
    auto* const record = new gui_player_record_bridge;
    record->attach(target, {class_of<factories>, static_cast<factories*>(record)});
    return record->host = static_cast<gui_player*>(new_bridge<gui_player, gui_player_bridge>(target));
}

}  // namespace

void add_host_types(PyObject* module) {
    add_interface<embedder, embedder_bridge, system_embedder>(module, "embedder", embedder_methods);
    wrapped_class& record = add_interface<factories, factories_bridge>(module, "factories", factories_methods);
    record.constructors = {constructor<make<factories>>};
    add_interface<gui_screen, gui_screen_bridge>(module, "gui_screen", gui_screen_methods);
    wrapped_class& host = add_class<gui_player, factories>(module, "gui_player", gui_player_methods);
    host.constructors = {constructor<make<gui_player>>};
    host.new_bridge = new_gui_player_bridges;
}

}  // namespace velmora::python
