#pragma once

#include "toolkit/window.h"

#include <memory>
#include <string>

struct SDL_Cursor;
struct SDL_Window;

namespace velmora::toolkit {

/// A window's place on the display: it shows the window's pixels and gives it the user's input. Internal to the
/// toolkit.
class native_window {
public:
    /// A hidden window of the owner's size; null when there is no display.
    static std::unique_ptr<native_window> open(window& owner, const std::string& title);
    native_window(const native_window&) = delete;
    native_window& operator=(const native_window&) = delete;
    ~native_window();

    void show();
    void resize(lib::size extent);
    /// Returns the size that the window has then.
    lib::size set_full_screen(bool full_screen);
    void set_cursor(cursor shape);
    void present(const image& picture, lib::point corner);

    static bool any_open();
    /// Hands the input that is waiting to the windows that it is for.
    static void deliver_input();

private:
    explicit native_window(SDL_Window* handle);

    SDL_Window* m_handle;
    SDL_Cursor* m_hand;
};

}  // namespace velmora::toolkit
