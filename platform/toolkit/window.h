#pragma once

#include "toolkit/view.h"
#include "velmora/lib/api.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::toolkit {

class native_window;

enum class cursor { arrow, hand };

/// Hears what a window's views leave to the application.
class VELMORA_API window_delegate {
public:
    virtual ~window_delegate() = default;

    /// A Unicode character, or '\t', '\r', '\b' or the escape character.
    virtual void key_down(char32_t /*character*/) {}
    virtual void close_requested() {}
    /// An action that no view took.
    virtual void perform(std::string_view /*action*/) {}
};

/// A tree of views. It is off-screen until `open_on_display`, and is drawn in the same way before and after.
/// Main thread only.
class VELMORA_API window {
public:
    /// What shows where no view draws.
    static constexpr color background = color::white();
    /// A larger width or height is cut to this, with a warning.
    static constexpr unsigned max_side = 8192;

    explicit window(lib::size content_size);
    window(const window&) = delete;
    window& operator=(const window&) = delete;
    ~window();

    /// Gives the window a place on the display, where it appears with `order_front`. False when there is no display.
    bool open_on_display(const std::string& title);
    void order_front();
    bool is_full_screen() const { return m_full_screen; }
    /// On a display, a full-screen window takes the display's size.
    void set_full_screen(bool full_screen);
    void set_cursor(cursor shape);

    /// The delegate and the content view stay the caller's. The content view always fills the window.
    void set_delegate(window_delegate* delegate) { m_delegate = delegate; }
    window_delegate* delegate() const { return m_delegate; }
    void set_content_view(view* content);
    lib::size content_size() const { return m_frame.size(); }
    void set_content_size(lib::size extent);

    /// Lays `child`, which stays the caller's, over this window at `origin`. It ignores the pointer.
    void add_child_window(window& child, lib::point origin);
    /// Shows what was drawn into the views outside their `drawRect`.
    void flush() { damage(lib::rect(content_size())); }

    void display_if_needed();
    /// What the user sees of `area`: every view, and the child windows.
    image snapshot(const lib::rect& area) const;

    /// Pointer input, in window coordinates: from the display, or made up by the caller.
    void send_mouse_down(lib::point location);
    void send_mouse_moved(lib::point location);
    void send_mouse_exited() { m_pointer.reset(); }
    /// None while the pointer is elsewhere.
    std::optional<lib::point> mouse_location() const { return m_pointer; }

    /// For the main loop.
    static bool any_needs_display();
    static void display_all_if_needed();

private:
    friend class view;

    void damage(const lib::rect& area);
    void leave_parent();
    void compose(const canvas& target, lib::point origin) const;

    lib::rect m_frame;  ///< A child window's origin is its place in the parent.
    view* m_content = nullptr;
    window_delegate* m_delegate = nullptr;
    window* m_parent = nullptr;
    std::vector<window*> m_children;
    lib::rect m_damage;  ///< What the display does not show yet.
    std::optional<lib::point> m_pointer;
    bool m_full_screen = false;
    std::unique_ptr<native_window> m_native;
};

}  // namespace velmora::toolkit
