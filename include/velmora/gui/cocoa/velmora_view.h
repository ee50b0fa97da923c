#pragma once

#include "toolkit/view.h"
#include "toolkit/window.h"  // where a host places the view
#include "velmora/lib/api.h"

#include <memory>

namespace velmora::smil2 {
class transition_engine;
}

namespace velmora::gui::cocoa {

class cocoa_window;

/// The content view of the overlay window. What it shows is drawn into it during a pass of the `VelmoraView` below.
class VELMORA_API MyFlippedView : public toolkit::view {
public:
    explicit MyFlippedView(const lib::rect& frame) : view(frame, toolkit::image::translucent) {}
};

/// The view that shows a presentation. A host places it in a window of its own, passes it to
/// `create_cocoa_window_factory`, and keeps it for longer than the player.
///
/// Before and after each pointer move it sends the actions `reset_mouse_action` and `fix_mouse_action`, so that the
/// host can choose the cursor. Main thread only, except where an operation says otherwise.
class VELMORA_API VelmoraView : public toolkit::view {
public:
    static constexpr std::string_view reset_mouse_action = "resetMouse:";
    static constexpr std::string_view fix_mouse_action = "fixMouse:";

    explicit VelmoraView(const lib::rect& frame);
    ~VelmoraView() override;

    /// Binds the player's window, which gets the drawing passes and the pointer events. These three: any thread.
    void setVelmoraWindow(cocoa_window* bound);
    /// Waits for a pass or an event that the window is handling.
    void velmoraWindowClosed();
    bool isVelmoraWindowInUse() const;
    /// A host overrides this to keep its window's size, whatever the document asks for.
    virtual bool ignoreResize() const { return false; }

    /// The origin is at the top left, as the player's is, so rectangles pass between the two unchanged.
    static constexpr bool isFlipped() { return true; }
    static constexpr lib::rect NSRectForVelmoraRect(const lib::rect& r) { return r; }
    static constexpr lib::rect velmoraRectForNSRect(const lib::rect& r) { return r; }
    void setFrame(const lib::rect& frame) override;
    /// The size of the bounds. Any thread.
    lib::size currentSize() const;

    void asyncRedrawForVelmoraRect(const lib::rect& area) { setNeedsDisplayInRect(area); }
    void syncDisplayIfNeeded();
    /// Posts `syncDisplayIfNeeded`, unless one is waiting already. Any thread.
    void requestDisplay();
    bool wantsDefaultClipping() const override;

    void mouseDown(lib::point location) override;
    void mouseMoved(lib::point location) override;
    /// Repeats the last pointer move, as what lies under the pointer may have changed.
    void pseudoMouseMove();

    /// While a transition runs, each pass draws the whole view. These two: any thread.
    void incrementTransitionCount();
    void decrementTransitionCount();
    /// What an item in transition draws into: a snapshot of the view, which lasts for the rest of the pass. Above a
    /// movie, this and the two sources are snapshots of the overlay, and translucent.
    toolkit::image getTransitionSurface();
    /// A translucent scratch image of the view's size.
    toolkit::image getTransitionTmpSurface();
    /// The picture without the item in transition, or the one from before a screen transition.
    toolkit::image getTransitionOldSource();
    /// The picture with the item, to draw from into the current focus.
    toolkit::image getTransitionNewSource();

    /// These two: any thread.
    void startScreenTransition();
    void endScreenTransition();
    /// Has the current pass end with a step of `engine` to the time `elapsed`; without an engine, with the whole new
    /// picture.
    void screenTransitionStep(std::shared_ptr<smil2::transition_engine> engine, int elapsed);

    /// What the view has drawn in `area`.
    toolkit::image getOnScreenImageForRect(const lib::rect& area);
    /// What the user sees, with web pages, movies and the overlay.
    toolkit::image _getOnScreenImage();
    /// For debugging: write a numbered TIFF file into /tmp/vxdump, if that folder exists.
    void dumpToImageID(const char* ident);
    static void dump(const toolkit::image& picture, const char* ident);

    /// Keeps `subview`, which shows an item of the current pass, above those of the items drawn before it in the pass:
    /// as they are drawn in the order of the stack of regions, so are their views stacked. Main thread, from `redraw`.
    void stackSubview(toolkit::view& subview);

    /// Makes the overlay: a clear window above the subviews. Any thread; it waits for the main thread.
    void requireOverlayWindow();
    /// Sends the rest of the current pass to the overlay, which must exist.
    void useOverlayWindow();
    /// Lets the subviews in `area` show through what this pass has drawn into the overlay so far.
    void clearOverlayInRect(const lib::rect& area);
    /// Does nothing: the pass gives the overlay back.
    void releaseOverlayWindow() {}

protected:
    void drawRect(const lib::rect& dirty) override;
    void viewDidMoveToSuperview() override;

private:
    struct state;

    void draw_presentation(const lib::rect& area);
    void send_user_event(lib::point where, int what);
    toolkit::image snapshot_of_current_layer();
    void _releaseTransitionSurface();
    void _screenTransitionPreRedraw();
    void _screenTransitionPostRedraw();
    void _createOverlayWindow();
    void prepare_overlay();
    void finish_overlay();

    /// The bound window, the images of transitions and the overlay.
    const std::unique_ptr<state> m_state;
};

}  // namespace velmora::gui::cocoa
