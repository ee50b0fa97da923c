/*
 * Plays pictures and smilText through the core's renderer interfaces without drawing a pixel. On a
 * redraw a picture asks its surface for placement, tiles and style; its transitions run as a chain
 * of posted steps, each of which posts the next until the transition is done. Text hands its work
 * to a layout engine, for which it is both the listener and the source of font metrics. Assertions
 * check the placement and the progress of transitions.
 */
#include "fuzz/document/drawing_media.h"

#include "velmora/common/region_info.h"
#include "velmora/common/surface.h"
#include "velmora/lib/node.h"
#include "velmora/lib/pending_call.h"
#include "velmora/smil2/audio_transition_engine.h"
#include "velmora/smil2/params.h"
#include "velmora/smil2/smiltext_layout_engine.h"
#include "velmora/smil2/transition_factory.h"

#include <cassert>

namespace velmora::fuzz {
namespace {

constexpr lib::size picture_size{40, 30};
/// In ms.
constexpr int min_step_delay = 33;

// Takes the place of a blitter that draws: an update only checks that the progress lies from 0 to
// 1.
template <class Blitclass>
class blind_blitter : public virtual Blitclass {
    void update() override { assert(this->m_progress >= 0 && this->m_progress <= 1); }
};

template <class... Blitclasses>
using blind_factory = smil2::transition_factory<blind_blitter<Blitclasses>...>;

using transitions = blind_factory<smil2::transition_blitclass_fade, smil2::transition_blitclass_rect,
                                  smil2::transition_blitclass_r1r2r3r4, smil2::transition_blitclass_rectlist,
                                  smil2::transition_blitclass_poly, smil2::transition_blitclass_polylist>;

// The results are dropped; the calls are made for the code that runs in them.
void read_style(const common::region_info& info) {
    info.get_name();
    info.get_bgcolor();
    info.get_bgopacity();
    info.get_transparent();
    info.get_soundlevel();
    info.get_soundalign();
    info.get_mediaopacity();
    info.get_mediabgopacity();
    info.get_chromakeyopacity();
    if (info.is_chromakey_specified())
        lib::compute_chroma_range(info.get_chromakey(), info.get_chromakeytolerance(), nullptr, nullptr);
}

class picture : public common::renderer_playable_dsall {
public:
    using renderer_playable_dsall::renderer_playable_dsall;

    void start(double t) override {
        _init_clip_begin_end();
        if (const std::unique_ptr<smil2::params> params{smil2::params::for_node(m_node)}) {
            params->get_float("size", 0);
            params->get_color("color", 0);
        }
        renderer_playable_dsall::start(t);
    }

    void stop() override {
        // The posted step calls back into this object, so it is cancelled before the rest stops.
        m_next_step.cancel();
        if (m_erase_never && m_dest) m_dest->keep_as_background();
        renderer_playable_dsall::stop();
    }

    void set_intransition(const lib::transition_info* info) override { begin_transition(false, info); }
    void start_outtransition(const lib::transition_info* info) override { begin_transition(true, info); }

    void redraw(const lib::rect&, common::gui_window*) override {
        lib::rect source;
        const lib::rect place =
            m_dest->get_fit_rect(m_dest->get_crop_rect(picture_size), picture_size, &source, m_alignment);
        // The place may be empty, but must not reach outside the surface: cut to the surface's
        // rectangle, it must stay the same.
        assert(place.empty() || (place & m_dest->get_rect()) == place);
        m_dest->get_global_topleft();
        // The area is cut to 200 by 200, which holds some 5 by 7 pictures of 40 by 30, so that a
        // huge region does not ask for a huge number of tiles.
        if (m_dest->is_tiled())
            m_dest->get_tiles(picture_size, m_dest->get_clipped_screen_rect() & lib::rect(lib::size(200, 200)));
        if (const common::region_info* info = m_dest->get_info()) read_style(*info);
    }

private:
    int now() const { return static_cast<int>(m_event_processor->get_timer()->elapsed()); }

    void begin_transition(bool out, const lib::transition_info* info) {
        if (!m_dest) return;
        m_fade.init(m_event_processor, out, info);
        // A transition of screen scope runs on the top surface, not on the picture's own. The
        // assignment destroys the engine of an earlier transition.
        m_transition =
            transitions::create(info->m_scope == lib::scope_screen ? m_dest->get_top_surface() : m_dest, out, info);
        // Without an engine the step below still looks at the fade once, and posts no other.
        if (m_transition) m_transition->begin(now());
        step_after(0);
    }

    void step_after(int delay) {
        m_next_step.post(*m_event_processor, delay, lib::ep_med, [this] { step(); });
    }

    void step() {
        if (!m_fade.is_done(now())) m_fade.get_volume(1);
        if (!m_transition) return;
        m_transition->step(now());
        // The lower bound keeps an engine that asks for 0 ms from posting steps without pause; one
        // that asks for 50 gets 50.
        if (!m_transition->is_done()) return step_after(std::max(m_transition->next_step_delay(), min_step_delay));
        m_transition->end();
        m_dest->transition_done();
    }

    std::unique_ptr<smil2::transition_engine> m_transition;
    smil2::audio_transition_engine m_fade;
    lib::pending_call m_next_step;
};

class text final : public common::renderer_playable,
                   private smil2::smiltext_notification,
                   private smil2::smiltext_layout_provider {
public:
    using renderer_playable::renderer_playable;

    void start(double t) override {
        m_engine.start(t);
        renderer_playable::start(t);
        m_context->started(m_cookie);
    }

    void stop() override {
        m_engine.stop();
        renderer_playable::stop();
    }

    void seek(double t) override { m_engine.seek(t); }
    void set_intransition(const lib::transition_info*) override {}
    void start_outtransition(const lib::transition_info*) override {}
    void redraw(const lib::rect&, common::gui_window*) override { m_engine.redraw(m_dest->get_rect()); }

private:
    void smiltext_changed() override {
        m_engine.smiltext_changed();
        // Without a surface there is nothing to redraw, yet the end is still reported.
        if (m_dest) m_dest->need_redraw();
        if (m_engine.is_finished()) m_context->stopped(m_cookie);
    }

    void marker_seen(const char* name) override { m_context->marker_seen(m_cookie, name); }
    void render_smiltext(const smil2::smiltext_run&, const lib::rect&) override {}
    lib::rect get_smiltext_bounds() override { return m_dest->get_rect(); }

    smil2::smiltext_metrics get_smiltext_metrics(const smil2::smiltext_run& run) override {
        const unsigned int size = run.m_font_size;
        // Size 16 and a length of 5 give 12, 4, 16 and 40, as each character counts as half the
        // size wide. The first two add up to the size even when 4 does not divide it: 10 gives 8
        // and 2. A width too large for the type is held at its limit.
        return {size - size / 4, size / 4, size, lib::saturate<unsigned int>(std::ssize(run.m_data) * size / 2)};
    }

    smil2::smiltext_layout_engine m_engine{m_node, m_event_processor, this, this};
};

}  // namespace

common::playable* drawing_media_factory::new_playable(common::playable_notification* context,
                                                      common::playable::cookie_type cookie, const lib::node* node,
                                                      lib::event_processor* evp) {
    const std::string& tag = node->get_local_name();
    if (tag == "smilText") return new text(context, cookie, node, evp);
    // A tag that is none of these gives null.
    return tag == "img" || tag == "brush" ? new picture(context, cookie, node, evp, m_factories) : nullptr;
}

}  // namespace velmora::fuzz
