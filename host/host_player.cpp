/*
 * Runs a presentation from loading to its end. The constructor registers this object as embedder
 * and the timeline as feedback, then sets up the factories. `run` alternates between serving the
 * front end and performing the timed actions. Callbacks leave a link or a done mark and wake the
 * main thread, and `has_finished` reads these between two turns, so that is where a link replaces
 * the document. A jump requested while nothing plays is kept until the next play action.
 */
#include "host_player.h"

#include "sdl/sdl_factory.h"
#include "velmora/lib/c_handle.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/parser_factory.h"
#include "velmora/lib/strings.h"
#include "velmora/net/datasource_factory.h"
#include "velmora/net/ffmpeg_factory.h"
#include "velmora/net/file_datasource.h"
#include "velmora/net/rtsp_factory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace velmora::host {

using namespace std::chrono_literals;

namespace {

std::string image_type_of(const std::filesystem::path& file) {
    constexpr lib::keyword<const char*> short_forms[] = {{"jpg", "jpeg"}, {"tif", "tiff"}};
    // `erase` takes off the leading dot and does nothing to an empty extension. So "a.JPG" gives
    // "jpeg", "a.png" gives "png", and a name without an extension gives an empty type.
    const std::string extension = lib::to_lower(file.extension().native()).erase(0, 1);
    return lib::lookup(short_forms, extension).value_or(extension.c_str());
}

}  // namespace

// The factories are set up here because a virtual call from the base constructor would not reach
// the overrides of this class, and because the overrides need `m_front_end`.
host_player::host_player(gui_kind gui, bool trace) : m_timeline(trace), m_front_end(make_front_end(gui, *this)) {
    set_embedder(this);
    set_feedback(&m_timeline);
    init_factories();
    init_plugins();
}

host_player::~host_player() {
    // The player has to go first, while the factories, the front end and the timeline that it may
    // use still exist. The members are destroyed only after this body.
    close_player();
    gui::sdl::close_sound_device();
    set_playable_factory(nullptr);
    set_datasource_factory(nullptr);
}

void host_player::init_playable_factory() {
    // This has to come first, as the next two calls add to the registry that
    // `get_playable_factory` returns.
    set_playable_factory(common::get_global_playable_factory());
    m_front_end->add_renderers(*get_playable_factory());
    get_playable_factory()->add_factory(gui::sdl::create_sdl_playable_factory(this));
}

void host_player::init_window_factory() {
    set_window_factory(m_front_end->get_window_factory());
}

void host_player::init_datasource_factory() {
    auto* const sources = new net::datasource_factory;
    set_datasource_factory(sources);
    sources->add_raw_factory(net::create_posix_datasource_factory());
    sources->add_raw_factory(net::get_ffmpeg_raw_datasource_factory());
    sources->add_audio_factory(net::get_ffmpeg_audio_datasource_factory());
    sources->add_video_factory(net::get_ffmpeg_video_datasource_factory());
    sources->add_audio_factory(net::create_live_audio_datasource_factory());
    sources->add_video_factory(net::create_live_video_datasource_factory());
    sources->add_audio_filter_finder(net::get_ffmpeg_audio_filter_finder());
    m_decoder_finder.reset(net::get_ffmpeg_audio_decoder_finder());
    sources->add_audio_decoder_finder(m_decoder_finder.get());
}

void host_player::init_parser_factory() {
    set_parser_factory(lib::global_parser_factory::get_parser_factory());
}

void host_player::run(const net::url& location, const std::vector<action>& actions) {
    if (!load(location)) throw std::runtime_error("cannot load " + repr(location));
    start_playing(location.get_fragment());

    auto next = actions.begin();
    while (!has_finished()) {
        // An action due at 1500 ms gives a wait of 300 ms when 1200 have passed; from 1500 on the
        // wait is 0 or less and the action is performed. With no actions left, the loop serves in
        // turns of 1 s, which a `wake` cuts short.
        const std::chrono::milliseconds wait = next == actions.end() ? 1s : next->time - m_timeline.elapsed();
        if (wait > 0ms)
            m_front_end->serve(wait);
        else
            perform(*next++);
    }
    // The player is closed before the timeline ends, so that events from its closing are written
    // ahead of the last line.
    close_player();
    m_timeline.finish();

    // `next` points to the first action that was not performed. Only a shot left over is an error,
    // since its file would be missing; a pause or a click left over is ignored.
    const auto missed = std::ranges::find(next, actions.end(), action::kind::shot, &action::what);
    if (missed != actions.end()) throw std::runtime_error("the document ended before the shot " + missed->argument);
}

void host_player::show_file(const net::url& href) {
    lib::logger::get_logger()->warn("The document asks for another application to show %s", repr(href).c_str());
}

void host_player::close(common::player* p) {
    p->stop();
}

void host_player::open(net::url newdoc, bool start, common::player*) {
    const lib::scoped_lock lock(m_notes_lock);
    // A second link that arrives before the main thread has looked replaces the first.
    m_link = {std::move(newdoc), start};
    m_front_end->wake();
}

void host_player::done(common::player*) {
    const lib::scoped_lock lock(m_notes_lock);
    m_done = true;
    m_front_end->wake();
}

/// Makes a player for the document. If that cannot be read, the current one stays.
bool host_player::load(const net::url& location) {
    std::unique_ptr<lib::document> document(create_document(location));
    if (!document) return false;

    // The old player and the jump target both refer to the old document, so both must be gone
    // before the assignment to `m_document` frees it. Reading the new document comes before all
    // this, so that a failure changes nothing.
    stop();
    close_player();
    m_jump_target = nullptr;
    m_document = std::move(document);
    set_document(m_document.get());
    restart(false);
    return true;
}

/// From the beginning, unless an element on the timeline has that id.
void host_player::start_playing(const std::string& first_id) {
    // Stopping the previous document may have left a done mark, which would end the new one at
    // once. Clearing it after `play` instead could lose the mark of a very short document.
    m_done = false;
    const lib::node* const first = m_document->get_node(first_id);
    if (!first || !get_player()->goto_node(first)) play();
    // A document that has already stopped by now counts as played. Only one that is in none of the
    // three states is refused.
    if (!is_play_active() && !is_pause_active() && !is_stop_active())
        throw std::runtime_error("nothing to play in " + repr(get_url()));
}

/// Acts on the callbacks' notes: a document that ends with a link to another one is not the end.
bool host_player::has_finished() {
    std::optional<link> target;
    {
        // The lock covers only the taking of the note. Loading stops the player, whose callbacks
        // need the same lock.
        const lib::scoped_lock lock(m_notes_lock);
        if (!m_link) return m_done;
        target.swap(m_link);
    }
    if (load(target->location)) {
        start_playing(target->location.get_fragment());
        // A link that asks for no start still starts the new document, then pauses it there.
        if (!target->start) pause();
    } else if (is_pause_active()) {
        // The link's target could not be read, so the current document goes on if it was paused.
        play();
    }
    m_front_end->wake();
    return false;
}

void host_player::perform(const action& a) {
    switch (a.what) {
    case action::kind::key: return on_char(static_cast<int>(a.key));
    case action::kind::click: return m_front_end->click(a.where);
    case action::kind::move: return m_front_end->move_pointer(a.where);
    case action::kind::go_to: return goto_id(a.argument);
    case action::kind::pause: return pause();
    // A waiting jump takes the place of a plain resume: after pause, goto=b and play, the
    // presentation goes on at b.
    case action::kind::play: return m_jump_target ? jump() : play();
    case action::kind::stop: return stop();
    case action::kind::shot: return save_screenshot(a.argument);
    }
}

void host_player::goto_id(const std::string& id) {
    m_jump_target = m_document->get_node(id);
    if (!m_jump_target) throw std::runtime_error("no element has the id " + id);
    if (is_play_active()) jump();
}

/// Asks the player itself, as `goto_node` of this class does not tell whether it has failed.
void host_player::jump() {
    // The target is cleared before the jump, so a later play action resumes instead of jumping
    // again.
    const lib::node* const target = std::exchange(m_jump_target, nullptr);
    if (!get_player()->goto_node(target)) throw std::runtime_error(target->get_sig() + " is not on the timeline");
}

void host_player::save_screenshot(const std::string& filename) {
    common::gui_screen* const screen = get_gui_screen();
    char* data = nullptr;
    std::size_t size = 0;
    // The type comes from the file's extension. A front end without a screen, such as the headless
    // one, fails here before the call.
    if (!screen || !screen->get_screenshot(image_type_of(filename).c_str(), &data, &size))
        throw std::runtime_error("cannot take the shot " + filename);

    const lib::malloc_ptr image(data);
    // `flush` brings out write errors while the stream's state can still be tested; the destructor
    // of the stream would swallow them.
    if (!std::ofstream(filename, std::ios::binary).write(image.get(), static_cast<std::streamsize>(size)).flush())
        throw std::runtime_error("cannot write " + filename);
}

}  // namespace velmora::host
