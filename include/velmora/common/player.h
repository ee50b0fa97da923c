#pragma once

#include "velmora/common/state.h"
#include "velmora/lib/api.h"

namespace velmora::lib {
class document;
class event_processor;
class node_interface;
class timer;
}  // namespace velmora::lib

namespace velmora::common {

class embedder;
class factories;

/// Tells a host how a document progresses. See `player` for the threads that call it.
class VELMORA_API player_feedback {
public:
    virtual ~player_feedback() = default;

    virtual void document_loaded(lib::document* doc) = 0;
    virtual void document_started() = 0;
    virtual void document_stopped() = 0;
    virtual void node_started(const lib::node_interface* n) = 0;
    virtual void node_stopped(const lib::node_interface* n) = 0;
    /// `n` has got the keyboard focus or lies under the pointer; null when nothing does.
    virtual void node_focussed(const lib::node_interface* n) = 0;
};

/// Plays one document.
///
/// **Threads.** After `initialize`, every operation may be called on any thread, but not from inside drawing or a
/// window's `user_event`. An operation that changes the playback waits for the event that the player's own thread is
/// running, if there is one.
///
/// **Callbacks.** The feedback and the embedder are called one at a time, in the order in which things happened, after
/// the step that caused the call and with none of the player's locks held. That is on the thread that made the step,
/// unless another thread is still making such calls and takes these over. A callback may call any operation, and may
/// delete the player.
///
/// **From a playable**, a state engine or an event of `get_evp`, a command takes effect when the current step is over;
/// the player must not be deleted there.
///
/// **Deleting** the player stops its playables, tells the host nothing new, and waits for a callback that runs on
/// another thread. No other thread may be in one of its operations, other than from that callback.
class VELMORA_API player : public state_change_callback {
public:
    void on_state_change(const char*) override {}

    /// Builds the layout and the timeline, and loads the background images. Comes before all but `set_feedback`.
    virtual void initialize() = 0;
    /// The document's clock.
    virtual lib::timer* get_timer() = 0;
    virtual lib::event_processor* get_evp() = 0;

    /// Plays from the beginning, or resumes when pausing.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool is_playing() const { return false; }
    virtual bool is_pausing() const { return false; }
    virtual bool is_done() const { return false; }

    /// Ends a pointer move. Returns the cursor to show: 1 over something that can be activated.
    virtual int after_mousemove() { return 0; }
    /// Begins a pointer move, which the caller then hands to the window's `gui_events`.
    virtual void before_mousemove(int /*cursor*/) {}
    virtual void on_char(int /*ch*/) {}
    /// Moves the keyboard focus to the next element that can be activated; after the last one, to none.
    virtual void on_focus_advance() {}
    /// Clicks the element that has the keyboard focus.
    virtual void on_focus_activate() {}

    /// `fb` stays the caller's; null removes it. Waits for a callback that runs on another thread.
    virtual void set_feedback(player_feedback* /*fb*/) {}
    /// Plays from the moment at which `n` begins. False when `n` is not on the timeline.
    virtual bool goto_node(const lib::node_interface* /*n*/) { return false; }
    virtual bool highlight(const lib::node_interface* /*n*/) { return false; }
    /// Whether the caller runs inside a playable or an event of this player, from where it must not be deleted.
    virtual bool is_in_step() const { return false; }
};

/// A new player, owned by the caller. The arguments must outlive it; `sys` may be null.
VELMORA_API player* create_smil2_player(lib::document* doc, factories* factory, embedder* sys);

}  // namespace velmora::common
