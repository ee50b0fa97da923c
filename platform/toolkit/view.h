#pragma once

#include "toolkit/canvas.h"
#include "toolkit/main_loop.h"
#include "velmora/lib/api.h"

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::toolkit {

class window;

/// A rectangle of a window that draws itself, into pixels of its own, and may have subviews above it. Its origin is at
/// the top left. A view owns neither its subviews nor its superview.
///
/// Views keep the method names that Cocoa programmers know. Once in a window, a view belongs to the main thread.
class VELMORA_API view {
public:
    /// An opaque view paints all of every rectangle that it is asked to draw; a translucent one finds it cleared.
    explicit view(const lib::rect& frame, image::kind kind = image::opaque);
    view(const view&) = delete;
    view& operator=(const view&) = delete;
    virtual ~view();

    /// In the coordinates of the superview.
    const lib::rect& frame() const { return m_frame; }
    lib::rect bounds() const { return lib::rect(m_frame.size()); }
    virtual void setFrame(const lib::rect& frame);
    lib::point originInWindow() const;
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);

    toolkit::window* window() const;
    view* superview() const { return m_superview; }
    const std::vector<view*>& subviews() const { return m_subviews; }
    /// Places `subview` above the others.
    void addSubview(view& subview);
    /// Places `subview` just above `below`, which is one of the subviews.
    void addSubview(view& subview, const view& below);
    void removeFromSuperview();
    /// Whether the view grows and shrinks with its superview, keeping its margins. At first it does not.
    void setAutoresizes(bool autoresizes) { m_autoresizes = autoresizes; }

    /// Marks `area` for the next `drawRect`. Marks are merged.
    void setNeedsDisplayInRect(const lib::rect& area);
    /// Draws what is marked in the view's window, at once.
    void displayIfNeeded();
    /// Draws the whole view, at once.
    void display();
    /// The view's own pixels, without its subviews. During `drawRect` it is clipped as the focus was at the start.
    canvas focus();

    /// Posts `call` to the main loop; it is dropped if the view goes first. Any thread.
    void performOnMainThread(std::function<void()> call);

    /// The location is in window coordinates. By default the event goes to the superview.
    virtual void mouseDown(lib::point location);
    virtual void mouseMoved(lib::point location);
    /// Offers `action` to this view, its superviews and the window's delegate, until one takes it.
    void sendAction(std::string_view action);

protected:
    /// Draws `dirty` into `canvas::focused()`.
    virtual void drawRect(const lib::rect& dirty);
    /// Whether drawing is confined to the dirty rectangle. If not, the whole view counts as dirty.
    virtual bool wantsDefaultClipping() const { return true; }
    virtual void viewDidMoveToSuperview() {}
    /// Returns whether the view took the action.
    virtual bool tryToPerform(std::string_view /*action*/) { return false; }

private:
    friend class toolkit::window;

    void damage(const lib::rect& area) const;
    bool needs_display() const;
    void draw_dirty();
    void compose(const canvas& target, lib::point origin) const;
    view* hit_test(lib::point in_superview);

    lib::rect m_frame;
    const image::kind m_kind;
    bool m_hidden = false;
    bool m_autoresizes = false;
    toolkit::window* m_window = nullptr;  ///< Only a content view has it.
    view* m_superview = nullptr;
    std::vector<view*> m_subviews;
    image m_pixels;
    lib::rect m_dirty;
    lib::rect m_drawing;  ///< What `drawRect` is drawing; empty outside it.
    const std::shared_ptr<view*> m_alive = std::make_shared<view*>(this);
};

/// A view that any thread may make and hold: it is deleted on the main thread.
template <class View, class... Args>
std::shared_ptr<View> make_view(Args&&... args) {
    return {new View(std::forward<Args>(args)...), [](View* v) { main_loop::run_or_post([v] { delete v; }); }};
}

}  // namespace velmora::toolkit
