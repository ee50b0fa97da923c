#pragma once

#include "velmora/common/playable.h"
#include "velmora/common/renderer.h"
#include "velmora/lib/api.h"
#include "velmora/net/datasource.h"

#include <atomic>
#include <cstddef>
#include <string>

namespace velmora::common {

class factories;

/// A base for playables that draw. It is on its surface from `start` until `stop`, unseen while a pause hides it.
///
/// A subclass keeps the rules of `surface`: it guards what it draws with a lock of its own, and does not hold that lock
/// when it calls `start` or `stop` of this class.
class VELMORA_API renderer_playable : public playable_imp, public renderer {
public:
    renderer_playable(playable_notification* context, cookie_type cookie, const lib::node_interface* node,
                      lib::event_processor* evp);

    void start(double t) override;
    /// When this returns, no thread is drawing the renderer any more.
    void stop() override;
    /// With `display_hide`, hides the renderer until `resume`, in its place among the others on its surface.
    void pause(pause_display d = display_show) override;
    void resume() override;
    renderer* get_renderer() override { return this; }

    void set_surface(surface* destination) override { m_dest = destination; }
    void set_alignment(const alignment* align) override { m_alignment = align; }
    surface* get_surface() override { return m_dest; }
    /// Reports a click or a pointer move, as beside the media where they do not draw.
    bool user_event(const lib::point& where, int what) override;
    /// False when the node's "sensitivity" lets events pass through.
    virtual bool user_event_sensitive(const lib::point& where);
    void transition_freeze_end(lib::rect area) override;

protected:
    /// Reads `m_clip_begin` and `m_clip_end` from the node.
    virtual void _init_clip_begin_end();
    /// Whether the media show at `where`, so that an event there is also that of a link around them. By default the
    /// whole surface. Any thread.
    virtual bool draws_at(const lib::point& where);
    /// For a subclass that shows itself in its own way: the renderer is to be on its surface, unless it is hidden.
    void show_on_surface();
    /// The renderer is to leave its surface. When this returns, no thread is drawing it any more.
    void leave_surface();

    surface* m_dest = nullptr;
    const alignment* m_alignment = nullptr;
    std::atomic<bool> m_activated = false;
    const bool m_erase_never;
    net::timestamp_t m_clip_begin = 0;
    net::timestamp_t m_clip_end = net::no_clip_end;

private:
    // Only `start`, `stop`, `pause` and `resume` change these, and a player makes those calls one at a time.
    bool m_on_surface = false;  ///< Between `show_on_surface` and `leave_surface`.
    bool m_hidden = false;      ///< Paused with `display_hide`.
};

/// A base for renderers that read the bytes of their node's "src".
class VELMORA_API renderer_playable_ds : public renderer_playable {
public:
    renderer_playable_ds(playable_notification* context, cookie_type cookie, const lib::node_interface* node,
                         lib::event_processor* evp, factories* factory);

    void start(double t) override;
    void stop() override;
    void seek(double t) override;
    /// Called on the event processor when `m_src` has data or has ended.
    virtual void readdone() = 0;

protected:
    /// Asks `m_src` for one call of `readdone`. The request keeps this renderer alive.
    void request_data();

    lib::ref_ptr<net::datasource> m_src;  ///< Null when it could not be opened, and after `stop`.
};

/// A base for renderers that need the whole of their node's "src" before they can draw.
class VELMORA_API renderer_playable_dsall : public renderer_playable_ds {
public:
    using renderer_playable_ds::renderer_playable_ds;

    void seek(double) override {}
    void readdone() override;

protected:
    /// Null until the resource is complete. From then on neither changes, and any thread may read them.
    std::atomic<const char*> m_data = nullptr;
    std::atomic<std::size_t> m_data_size = 0;

private:
    bool collect();

    std::string m_bytes;
};

}  // namespace velmora::common
