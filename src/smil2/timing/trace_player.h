#pragma once

#include "smil2/timing/time_node_context.h"
#include "velmora/lib/event_processor.h"

#include <map>
#include <memory>
#include <string>

namespace velmora::common {

/// A playable that does nothing but log each call, at TRACE.
class trace_playable final : public playable {
public:
    explicit trace_playable(const lib::node_interface* n);
    ~trace_playable() override;

    void start(double t) override { trace("start", t); }
    void stop() override { trace("stop"); }
    void pause(pause_display = display_show) override { trace("pause"); }
    void resume() override { trace("resume"); }
    void seek(double t) override { trace("seek", t); }
    void wantclicks(bool) override { trace("wantclicks"); }
    void preroll(double when, double where, double how_much) override;
    /// Never known.
    duration get_dur() override;
    cookie_type get_cookie() const override { return m_cookie; }

private:
    void trace(const char* call) const;
    void trace(const char* call, double t) const;

    const cookie_type m_cookie;
    const std::string m_name;  ///< As in "img[logo]".
};

}  // namespace velmora::common

namespace velmora::smil2 {

class time_node;

/// The skeleton of a player that shows, in the log, what the timing engine asks of renderers. A subclass supplies the
/// rest of the two interfaces, and drives the tree with a `scheduler`. One thread at a time.
class trace_player : public time_node_context, public common::playable_notification {
public:
    /// Takes ownership of `doc`.
    explicit trace_player(lib::document* doc);
    ~trace_player() override;

    void start();
    void stop();
    void pause();
    void resume();
    bool is_done() const;

    /// Null when the element has none.
    common::playable* get_playable(const lib::node_interface* n) const;
    /// Starts the element's playable, which is made if there is none yet.
    void start_playable(const lib::node_interface* n, double t);
    using time_node_context::start_playable;

    void schedule_event(lib::event* e, lib::timer::time_type delay, lib::event_priority priority = lib::ep_low);
    void cancel_event(lib::event* e, lib::event_priority priority = lib::ep_low);
    void cancel_all_events();

    lib::timer::time_type elapsed() const override { return m_timer->elapsed(); }
    lib::timer_control* get_timer() override { return m_timer.get(); }
    void stop_playable(const lib::node_interface* n) override;
    void pause_playable(const lib::node_interface* n, common::pause_display display) override;
    void resume_playable(const lib::node_interface* n) override;
    common::duration get_dur(const lib::node_interface* n) override;

    void started(cookie_type, double = 0) override {}
    void stopped(cookie_type, double = 0) override {}
    void clicked(cookie_type, double = 0) override {}

protected:
    /// Null when the document has nothing to play.
    time_node* get_root() const { return m_root.get(); }

private:
    const std::unique_ptr<lib::document> m_doc;
    const std::unique_ptr<lib::timer_control> m_timer;
    const std::unique_ptr<lib::event_processor> m_event_processor;
    std::unique_ptr<time_node> m_root;
    std::map<const lib::node_interface*, lib::ref_ptr<common::playable>> m_playables;
};

}  // namespace velmora::smil2
