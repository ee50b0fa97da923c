/*
 * Simulates a renderer by timers alone. Starting or resuming posts two delayed calls to the event
 * processor, one for the marker and one for the end, which report back to the context; pausing and
 * stopping cancel them. The position is kept as a base plus the time since that base was taken.
 * Calls are also written to the journal, if there is one.
 */
#include "support/fake_media.h"

#include "velmora/common/surface.h"
#include "velmora/lib/node.h"
#include "velmora/lib/pending_call.h"
#include "velmora/lib/strings.h"

#include <sstream>

namespace velmora::test {

namespace {

class fake_media final : public common::renderer_playable {
public:
    fake_media(common::playable_notification* context, cookie_type cookie, const lib::node* node,
               lib::event_processor* evp, journal* calls)
        : renderer_playable(context, cookie, node, evp), m_calls(calls),
          m_length(std::max(lib::whole_number<int>(lib::view_of(node->get_attribute("length"))).value_or(0), 0)) {
        ++fake_media_factory::alive;
    }
    ~fake_media() override { --fake_media_factory::alive; }

    void start(double t) override {
        note("start", t);
        // While the playable is activated, a further start skips the base class and the started
        // notice and just plays from the new position.
        if (!m_activated) {
            renderer_playable::start(t);
            m_context->started(m_cookie);
        }
        play_from(t);
    }
    void stop() override {
        note("stop");
        // Both timers are cancelled before stopped() is reported, so that the natural end does not
        // report it a second time.
        m_marker.cancel();
        m_end.cancel();
        renderer_playable::stop();
        m_context->stopped(m_cookie);
    }
    void pause(common::pause_display) override {
        note("pause");
        // The exchange keeps a second pause from adding the same time again. Played from 500 ms
        // with the timer at 1000 and paused at 1300, the position becomes 500 + 300 = 800, and
        // resume() continues from 0.8 s.
        if (!std::exchange(m_paused, true)) m_position += now() - m_since;
        m_marker.cancel();
        m_end.cancel();
    }
    void resume() override {
        note("resume");
        if (m_paused) play_from(static_cast<double>(m_position) / 1000);
    }
    void seek(double t) override {
        note("seek", t);
        if (!m_paused) play_from(t);
    }
    common::duration get_dur() override { return {true, m_length / 1000.0}; }
    void set_intransition(const lib::transition_info*) override { note("in"); }
    void start_outtransition(const lib::transition_info*) override { note("out"); }

    /// Reads what a real renderer reads, for the sanitizers to see.
    void redraw(const lib::rect&, common::gui_window*) override {
        lib::rect source;
        m_dest->get_fit_rect({40, 30}, &source, m_alignment);
    }

private:
    std::int64_t now() const { return m_event_processor->get_timer()->elapsed(); }

    void play_from(double t) {
        m_paused = false;
        // Adding 0.5 before the cut to an integer rounds to the nearest millisecond. With a length
        // of 2000, t = 0.5 gives the position 500, a marker due in 500 ms and the end in 1500 ms.
        m_position = lib::saturate<int>(t * 1000 + 0.5);
        m_since = now();
        const auto delay_until = [this](int time) { return lib::saturate<lib::timer::time_type>(time - m_position); };
        if (const char* name = m_node->get_attribute("marker"); name && m_position <= m_length / 2) {
            // The call runs later, so it holds its own copy of the marker's name.
            m_marker.post(*m_event_processor, delay_until(m_length / 2), lib::ep_med,
                          [this, marker = std::string(name)] { m_context->marker_seen(m_cookie, marker.c_str()); });
        }
        // Even with a length of 0 the end goes through the event processor, so stopped() is not
        // called from within start().
        m_end.post(*m_event_processor, delay_until(m_length), lib::ep_med, [this] { m_context->stopped(m_cookie); });
    }

    // A time of 0 is left out, so a start from the beginning reads "a start".
    void note(const char* call, double t = 0) {
        if (!m_calls) return;
        std::ostringstream line;
        line << lib::view_of(m_node->get_attribute("id")) << ' ' << call;
        if (t != 0) line << ' ' << t;
        m_calls->add(line.str());
    }

    journal* const m_calls;
    const int m_length;
    std::int64_t m_position = 0;  ///< In ms, when the timer read `m_since`.
    std::int64_t m_since = 0;
    bool m_paused = false;
    lib::pending_call m_marker;
    lib::pending_call m_end;
};

}  // namespace

common::playable* fake_media_factory::new_playable(common::playable_notification* context,
                                                   common::playable::cookie_type cookie, const lib::node* node,
                                                   lib::event_processor* evp) {
    const std::string& tag = node->get_local_name();
    // Links get no playable at all, so callers have to expect null for them.
    return tag == "a" || tag == "area" ? nullptr : new fake_media(context, cookie, node, evp, m_calls);
}

}  // namespace velmora::test
