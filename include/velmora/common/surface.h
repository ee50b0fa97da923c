#pragma once

#include "velmora/lib/api.h"
#include "velmora/lib/geometry.h"
#include "velmora/lib/ref_counted.h"

#include <utility>
#include <vector>

namespace velmora::common {

class alignment;
class gui_events;
class gui_window;
class region_info;

/// An address that a renderer class chooses as its key.
using renderer_private_id = const void*;
using renderer_private_data = lib::ref_counted;
/// Pairs of a rectangle of the image and the place where it is drawn.
using tile_positions = std::vector<std::pair<lib::rect, lib::rect>>;

/// The drawing side of a region, as its renderers see it. Coordinates count from its top-left corner. Any thread.
///
/// A surface calls its renderers with none of its own locks held: `redraw` and `user_event` on the thread that drives
/// the window, `transition_freeze_end` on the thread whose transition ended. These calls can overlap each other and
/// the player's, so a renderer guards its own data, and keeps these rules:
///
/// - It holds no lock that those three calls take while it calls `show`, `renderer_done`, `need_redraw`,
///   `need_events`, `transition_done` or `highlight`: a synchronous window calls back from within them, and
///   `renderer_done` waits. Every other operation is safe anywhere, also under the renderer's lock inside `redraw`.
/// - From inside those three calls, and from the notifications that they send, nothing waits for a thread that may be
///   stopping a renderer. In particular nothing takes a lock that the player holds while it stops one: post an event.
/// - From inside `redraw` it asks for no redraw, which a synchronous window would repeat for ever: it posts an event.
/// - It calls `renderer_done` before it, or anything that it draws with, is destroyed.
class VELMORA_API surface {
public:
    virtual ~surface() = default;

    /// Puts `renderer`, which stays the caller's, above the surface's other renderers, unless it is shown already. One
    /// that is hidden shows again where it stood.
    virtual void show(gui_events* renderer) = 0;
    /// Removes `renderer` and waits for the calls that other threads are making to it. None follows.
    virtual void renderer_done(gui_events* renderer) = 0;
    virtual void need_redraw(const lib::rect& r) = 0;
    virtual void need_redraw() = 0;
    /// Asks the window for pointer moves. Only a top-level surface passes on a `false`.
    virtual void need_events(bool want) = 0;
    /// Calls `transition_freeze_end` of every renderer whose surface overlaps this one, the caller included.
    virtual void transition_done() = 0;
    /// Keeps what the region shows now as its background. A subregion passes this to its region.
    virtual void keep_as_background() = 0;

    /// The surface's own rectangle, at (0, 0).
    virtual lib::rect get_rect() const = 0;
    /// The visible part, in the window's coordinates.
    virtual lib::rect get_clipped_screen_rect() const = 0;
    /// In the window's coordinates.
    virtual lib::point get_global_topleft() const = 0;
    /// Where the region's fit and `align` (null for top left) put a picture, clipped to the surface. `out_src_rect`
    /// gets the part of the picture that shows there. Both are empty when nothing does.
    virtual lib::rect get_fit_rect(const lib::size& src_size, lib::rect* out_src_rect,
                                   const alignment* align) const = 0;
    /// The same for the part `src_crop_rect` of a picture.
    virtual lib::rect get_fit_rect(const lib::rect& src_crop_rect, const lib::size& src_size, lib::rect* out_src_rect,
                                   const alignment* align) const = 0;
    /// The part of a picture of that size which the region's panZoom selects.
    virtual lib::rect get_crop_rect(const lib::size& src_size) const = 0;
    /// Null for a window that no element describes.
    virtual const region_info* get_info() const = 0;
    virtual surface* get_top_surface() = 0;
    /// Whether a background image repeats.
    virtual bool is_tiled() const = 0;
    /// The tiles, column by column, with which an image covers `surface_rect`. Only for a surface that is tiled.
    virtual tile_positions get_tiles(lib::size image_size, lib::rect surface_rect) const = 0;
    virtual gui_window* get_gui_window() = 0;

    /// Keeps a reference to `data`, in place of what the region kept under whatever key. A subregion shares its
    /// region's data.
    virtual void set_renderer_private_data(renderer_private_id idd, renderer_private_data* data) = 0;
    /// Null unless the data was stored under `idd`. Adds no reference: the result is valid until it is replaced.
    virtual renderer_private_data* get_renderer_private_data(renderer_private_id idd) = 0;
    /// Shows or hides the mark of the focus.
    virtual void highlight(bool on) = 0;
    /// Keeps `renderer` where it stands among the others, or puts it above them as `show` does, but neither draws it
    /// nor offers it events until `show`. Waits as `renderer_done` does.
    virtual void hide(gui_events* renderer) { renderer_done(renderer); }
};

}  // namespace velmora::common
