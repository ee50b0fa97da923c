#pragma once

#include "velmora/common/duration.h"
#include "velmora/lib/api.h"
#include "velmora/lib/ref_counted.h"

#include <atomic>

namespace velmora::lib {
class event_processor;
class node_interface;
}  // namespace velmora::lib

namespace velmora::net {
class audio_datasource;
}

namespace velmora::common {

class renderer;

/// What a paused item shows.
enum pause_display : int { display_disable, display_hide, display_show };

/// Plays one media element.
///
/// A player makes one call at a time, from its event processor's thread or from the host's, and never while one of
/// that processor's events runs on another thread. The last reference may be released on any thread.
///
/// Neither these calls nor the playable's events may wait for the GUI's thread, which may be waiting for the player.
class VELMORA_API playable : public lib::ref_counted_obj {
public:
    /// Tells a player's playables apart in their reports.
    using cookie_type = int;

    /// Plays from `t` seconds into the media. Called again, without a `stop`, when the element repeats.
    virtual void start(double t) = 0;
    /// After this the playable uses neither its surface, nor its node, nor its event processor, nor its context.
    virtual void stop() = 0;
    virtual void pause(pause_display d = display_show) = 0;
    virtual void resume() = 0;
    /// Goes on from `t` seconds into the media.
    virtual void seek(double t) = 0;
    /// Whether the document has a use for clicks on this item.
    virtual void wantclicks(bool want) = 0;
    /// A hint that in `when` seconds, `how_much` seconds will be played from `where` seconds into the media.
    virtual void preroll(double when, double where, double how_much) = 0;
    /// The length of the media.
    virtual duration get_dur() = 0;
    virtual cookie_type get_cookie() const = 0;
    /// The side of this playable that draws, if it has one. It lives as long as the playable.
    virtual renderer* get_renderer() { return nullptr; }
};

/// Receives the reports of playables: `n` is the playable's cookie and `t` a media time in seconds.
///
/// A report returns quickly and calls no playable. It may be made on any thread, with any of the playable's or a
/// surface's locks held, and from inside `playable::start` and `playable::stop`.
class VELMORA_API playable_notification {
public:
    using cookie_type = playable::cookie_type;

    virtual ~playable_notification() = default;

    virtual void started(cookie_type n, double t = 0) = 0;
    /// The media has reached its end, or cannot be played.
    virtual void stopped(cookie_type n, double t = 0) = 0;
    /// Playback waits for data.
    virtual void stalled(cookie_type n, double t = 0) = 0;
    virtual void unstalled(cookie_type n, double t = 0) = 0;
    virtual void clicked(cookie_type n, double t = 0) = 0;
    /// The pointer has moved over the media.
    virtual void pointed(cookie_type n, double t = 0) = 0;
    /// A transition over the media's area has ended.
    virtual void transitioned(cookie_type n, double t = 0) = 0;
    virtual void marker_seen(cookie_type n, const char* name, double t = 0) = 0;
    /// A click on the media's region where they show nothing, as beside a picture that its fit leaves smaller than the
    /// region: it is the element's own, and no link's around it. By default a click like any other.
    virtual void clicked_beside(cookie_type n, double t = 0) { clicked(n, t); }
    /// The pointer has moved over the media's region where they show nothing.
    virtual void pointed_beside(cookie_type n, double t = 0) { pointed(n, t); }
};

/// Ignores every report.
class VELMORA_API empty_playable_notification : public playable_notification {
public:
    void started(cookie_type, double = 0) override {}
    void stopped(cookie_type, double = 0) override {}
    void stalled(cookie_type, double = 0) override {}
    void unstalled(cookie_type, double = 0) override {}
    void clicked(cookie_type, double = 0) override {}
    void pointed(cookie_type, double = 0) override {}
    void transitioned(cookie_type, double = 0) override {}
    void marker_seen(cookie_type, const char*, double = 0) override {}
};

/// A base for playables: it keeps what a factory was given, and behaves as discrete media do.
class VELMORA_API playable_imp : public playable {
public:
    playable_imp(playable_notification* context, cookie_type cookie, const lib::node_interface* node,
                 lib::event_processor* evp)
        : m_context(context), m_cookie(cookie), m_node(node), m_event_processor(evp) {}

    void pause(pause_display = display_show) override {}
    void resume() override {}
    void wantclicks(bool want) override { m_wantclicks = want; }
    void preroll(double, double, double) override {}
    duration get_dur() override { return {true, 0.0}; }
    cookie_type get_cookie() const override { return m_cookie; }

protected:
    playable_notification* const m_context;
    const cookie_type m_cookie;
    const lib::node_interface* const m_node;
    lib::event_processor* const m_event_processor;
    std::atomic<bool> m_wantclicks = false;
};

/// Makes playables. The caller owns the one reference; null means that the factory does not handle the node.
class VELMORA_API playable_factory {
public:
    virtual ~playable_factory() = default;

    /// The playable reports to `context` with `cookie`, and posts its own work on `evp`. Making it opens its media, so
    /// a player calls this on opener threads of its own, several at once, before the element begins or for an element
    /// that never begins (it opens what is to play soon ahead of its turn), and may give up waiting: a factory that
    /// waits for a server stops doing so once `net::io_interrupt::scope::is_any_raised()`. The playable is started at
    /// the offset that its element asked for, however late it comes.
    virtual playable* new_playable(playable_notification* context, playable::cookie_type cookie,
                                   const lib::node_interface* node, lib::event_processor* evp) = 0;
    /// A playable for `src`, the sound track of `node`'s video. It takes a reference of its own to `src`.
    virtual playable* new_aux_audio_playable(playable_notification* context, playable::cookie_type cookie,
                                             const lib::node_interface* node, lib::event_processor* evp,
                                             net::audio_datasource* src) = 0;
};

/// Asks its factories in the order in which they were added. Any thread may ask it while another adds to it.
class VELMORA_API global_playable_factory : public playable_factory {
public:
    /// Takes ownership of `rf`.
    virtual void add_factory(playable_factory* rf) = 0;
};

/// A new, empty registry, owned by the caller: normally a host hands it to its record's `set_playable_factory` and adds
/// its own factories to it. It asks them first, then the factories of the process-wide registry, and gives what none
/// of them handles a playable of the null GUI. While a plug-in's `initialize` runs on this thread, it is the
/// process-wide registry instead, which nobody owns, so that what a plug-in adds serves every player.
VELMORA_API global_playable_factory* get_global_playable_factory();

/// The one registry of the process, made on the first call, whose factories every registry of the other kind asks
/// after its own: where a plug-in or a host adds a factory for every player. Nobody owns it, so a record that holds it
/// never deletes it, and nobody else may; a registry that falls back on it cannot be added to it.
VELMORA_API global_playable_factory* get_process_wide_playable_factory();

}  // namespace velmora::common
