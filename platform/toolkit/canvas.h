#pragma once

#include "toolkit/color.h"
#include "toolkit/image.h"
#include "toolkit/path.h"
#include "toolkit/rgb_frame.h"
#include "velmora/lib/api.h"

#include <memory>

struct _cairo;

namespace velmora::toolkit {

/// How what is drawn combines with what was there.
enum class compositing {
    copy,         ///< Replaces it.
    source_over,  ///< Covers it.
    source_in,    ///< Replaces it, and shows only as far as it was opaque.
};

enum class interpolation { fast, fine };

/// Draws into an image. The origin is at the top left. Coordinates may lie anywhere: what is outside is cut off.
class VELMORA_API canvas {
public:
    explicit canvas(const image& target) : canvas(target, target.bounds()) {}
    /// Nothing outside `clip` changes.
    canvas(const image& target, const lib::rect& clip) : m_target(target), m_clip(clip & target.bounds()) {}

    /// The canvas of the newest `focus_lock` on this thread; without one, a canvas that ignores all drawing.
    static canvas focused();

    const image& target() const { return m_target; }
    const lib::rect& clip() const { return m_clip; }
    /// A canvas for the part of this one that lies in `area`.
    canvas clipped(const lib::rect& area) const { return {m_target, m_clip & area}; }

    void fill(const lib::rect& area, color c, compositing op = compositing::source_over) const;
    /// By the non-zero winding rule.
    void fill(const path& shape, color c, compositing op = compositing::source_over) const;
    /// A line of one pixel along the inside of `area`.
    void frame(const lib::rect& area, color c) const;
    /// With round caps and joins.
    void stroke(const path& shape, color c, double width) const;

    /// Stretches the part `from` of `source`, which is not this canvas's target, over `to`.
    void draw(const image& source, const lib::rect& to, const lib::rect& from,
              compositing op = compositing::source_over, double opacity = 1,
              interpolation quality = interpolation::fast) const;
    void draw(const rgb_frame& source, const lib::rect& to, const lib::rect& from, double opacity = 1) const;
    /// Covers `area` with copies of `source`, one of which has its top left at `anchor`.
    void tile(const image& source, const lib::rect& area, lib::point anchor) const;

    /// For the toolkit's own use: a clipped Cairo context that paints in `c`. The clip must not be empty.
    std::shared_ptr<_cairo> context(color c, compositing op = compositing::source_over) const;

private:
    image m_target;
    lib::rect m_clip;
};

/// Makes a canvas the one that `canvas::focused` gives, for as long as the lock lives and no newer one does.
class [[nodiscard]] VELMORA_API focus_lock {
public:
    explicit focus_lock(canvas focus);
    focus_lock(const focus_lock&) = delete;
    focus_lock& operator=(const focus_lock&) = delete;
    ~focus_lock();

private:
    canvas m_canvas;
};

}  // namespace velmora::toolkit
