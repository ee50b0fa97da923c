#pragma once

#include "velmora/common/playable.h"
#include "velmora/common/player.h"
#include "velmora/lib/timer.h"

namespace velmora::lib {
class transition_info;
}

namespace velmora::net {
class url;
}

namespace velmora::smil2 {

class animation_engine;

/// What following a link does to the presentation that holds it.
enum src_playstate : int { src_play, src_pause, src_stop };
/// How the target of a link is opened.
enum dst_playstate : int { dst_play, dst_pause, dst_external };

/// All that a time tree asks of its player. Media times are in seconds.
///
/// The calls come from inside the tree, with the scheduler's lock held. None of them may enter the tree or the
/// scheduler again: what has to, such as following a link within the document, is posted for later.
class time_node_context : public common::player_feedback {
public:
    /// The reading of the document's clock.
    virtual lib::timer::time_type elapsed() const = 0;
    /// The document's clock. Without one, the nodes get no clocks of their own.
    virtual lib::timer_control* get_timer() = 0;

    /// `target` may be null.
    virtual void show_link(const lib::node_interface* n, const net::url& href, src_playstate source,
                           dst_playstate destination, const char* target) = 0;
    /// May be null.
    virtual animation_engine* get_animation_engine() = 0;

    /// Whether an element that lasts as long as its media stays active until the media reports its end.
    virtual bool wait_for_eom() const = 0;
    virtual void set_wait_for_eom(bool wait) = 0;

    /// The element's playable, which stays the context's; null when there is none to be had.
    virtual common::playable* create_playable(const lib::node_interface* n) = 0;
    /// `trans_in` may be null.
    virtual void start_playable(const lib::node_interface* n, double t, const lib::transition_info* trans_in) = 0;
    virtual void stop_playable(const lib::node_interface* n) = 0;
    virtual void pause_playable(const lib::node_interface* n, common::pause_display display) = 0;
    virtual void resume_playable(const lib::node_interface* n) = 0;
    virtual void seek_playable(const lib::node_interface* n, double t) = 0;
    virtual void wantclicks_playable(const lib::node_interface* n, bool want) = 0;
    /// Starts an outgoing transition or, with `in`, installs an incoming one.
    virtual void start_transition(const lib::node_interface* n, const lib::transition_info* info, bool in) = 0;
    virtual common::duration get_dur(const lib::node_interface* n) = 0;

    /// Each comes just before the root's `node_started` or `node_stopped`.
    virtual void started_playback() = 0;
    virtual void done_playback() = 0;
};

}  // namespace velmora::smil2
