/*
 * Connects the toolkit's windows to SDL, for pixels on the way out and input on the way in. Each
 * open window holds one reference to SDL's video subsystem, which thus starts with the first and
 * ends with the last. Input names its window by an id, which leads to the owner through a pointer
 * stored with the SDL window; events for a window that has gone are dropped. Everything here
 * shares SDL's state and a plain counter, so it belongs on the main thread.
 */
#include "toolkit/native_window.h"

#include <SDL.h>
#include <glib.h>

namespace velmora::toolkit {
namespace {

constexpr const char* owner_key = "velmora.owner";

int open_count = 0;

// SDL counts these starts, so each success has to be matched by one SDL_QuitSubSystem(). A return
// of false leaves nothing to give back.
bool start_video() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // signals are the host's
    // Lets the click that brings a window to the front also count as a click in it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Probing for Wayland complains on standard error, and the other drivers take over the console.
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;

    const std::string_view driver = SDL_GetCurrentVideoDriver();
    // These drivers show nothing to a user, so they count as having no display.
    if (driver == "offscreen" || driver == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // The pixels are finished; shared memory gets them to an X server sooner than OpenGL does.
    if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return true;
}

window* owner_of(Uint32 window_id) {
    SDL_Window* handle = SDL_GetWindowFromID(window_id);
    return handle ? static_cast<window*>(SDL_GetWindowData(handle, owner_key)) : nullptr;
}

void send_key(Uint32 window_id, char32_t character) {
    const window* w = owner_of(window_id);
    if (w && w->delegate()) w->delegate()->key_down(character);
}

void deliver(const SDL_WindowEvent& event) {
    window* w = owner_of(event.windowID);
    if (!w) return;
    // An exposed window may have lost its pixels, and a new size invalidates SDL's surface for it.
    if (event.event == SDL_WINDOWEVENT_EXPOSED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED) w->flush();
    if (event.event == SDL_WINDOWEVENT_LEAVE) w->send_mouse_exited();
    if (event.event == SDL_WINDOWEVENT_CLOSE && w->delegate()) w->delegate()->close_requested();
}

void deliver(const SDL_MouseButtonEvent& event) {
    window* w = owner_of(event.windowID);
    if (w && event.button == SDL_BUTTON_LEFT) w->send_mouse_down({event.x, event.y});
}

void deliver(const SDL_MouseMotionEvent& event) {
    if (window* w = owner_of(event.windowID)) w->send_mouse_moved({event.x, event.y});
}

/// Only the keys that give no text.
void deliver(const SDL_KeyboardEvent& event) {
    // The keys below have their control characters as codes, such as 13 for return and 27 for
    // escape, so they can be sent as characters. Others are left to SDL's text events, or a letter
    // would arrive twice.
    const SDL_Keycode key = event.keysym.sym == SDLK_KP_ENTER ? SDLK_RETURN : event.keysym.sym;
    if (key == SDLK_TAB || key == SDLK_RETURN || key == SDLK_BACKSPACE || key == SDLK_ESCAPE)
        send_key(event.windowID, static_cast<char32_t>(key));
}

void deliver(const SDL_TextInputEvent& event) {
    if (!g_utf8_validate(event.text, -1, nullptr)) return;
    // Sends whole characters, not bytes: "é" is two bytes but one call with U+00E9. The owner is
    // looked up afresh for each, since a delegate may close the window in between.
    for (const char* c = event.text; *c; c = g_utf8_next_char(c)) send_key(event.windowID, g_utf8_get_char(c));
}

}  // namespace

// Gives null when there is no display or SDL can't make the window. The window starts hidden, and
// `owner` has to outlive it because SDL keeps a bare pointer to it.
std::unique_ptr<native_window> native_window::open(window& owner, const std::string& title) {
    if (!start_video()) return nullptr;
    const lib::size extent = owner.content_size();
    SDL_Window* handle = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          static_cast<int>(extent.w), static_cast<int>(extent.h), SDL_WINDOW_HIDDEN);
    if (!handle) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetWindowData(handle, owner_key, &owner);
    return std::unique_ptr<native_window>(new native_window(handle));
}

native_window::native_window(SDL_Window* handle)
    : m_handle(handle), m_hand(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND)) {
    ++open_count;
}

// The cursor and the window go before the subsystem that they depend on.
native_window::~native_window() {
    --open_count;
    SDL_FreeCursor(m_hand);
    SDL_DestroyWindow(m_handle);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void native_window::show() {
    SDL_ShowWindow(m_handle);
    SDL_RaiseWindow(m_handle);
}

void native_window::resize(lib::size extent) {
    SDL_SetWindowSize(m_handle, static_cast<int>(extent.w), static_cast<int>(extent.h));
    // Until it is shown, the window is centred for its new size. After that it stays where the
    // user has it.
    if (SDL_GetWindowFlags(m_handle) & SDL_WINDOW_HIDDEN)
        SDL_SetWindowPosition(m_handle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// For full screen the size comes from the display, as the window may still report its old one
// while the window manager makes the switch.
lib::size native_window::set_full_screen(bool full_screen) {
    SDL_SetWindowFullscreen(m_handle, full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Rect r{};
    if (full_screen)
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(m_handle), &r);
    else
        SDL_GetWindowSize(m_handle, &r.w, &r.h);
    return {static_cast<unsigned>(r.w), static_cast<unsigned>(r.h)};
}

void native_window::set_cursor(cursor shape) {
    SDL_SetCursor(shape == cursor::hand ? m_hand : SDL_GetDefaultCursor());
}

void native_window::present(const image& picture, lib::point corner) {
    // Fetched for each picture, because a resize makes the earlier surface invalid.
    SDL_Surface* screen = SDL_GetWindowSurface(m_handle);
    if (!screen || !picture) return;
    const int width = static_cast<int>(picture.size().w);
    const int height = static_cast<int>(picture.size().h);
    // Wraps the image's own pixels without a copy, which works because its rows lie 4 * width
    // bytes apart. The format ignores the top byte, which an opaque image leaves undefined.
    const lib::c_handle<SDL_Surface, SDL_FreeSurface> pixels(SDL_CreateRGBSurfaceWithFormatFrom(
        picture.row(0).data(), width, height, 32, 4 * width, SDL_PIXELFORMAT_RGB888));
    SDL_Rect area{corner.x, corner.y, width, height};
    // The blit clips `area` to the window, so just the part that changed is sent on. A picture 100
    // wide at x = -10 leaves x = 0 and a width of 90.
    if (SDL_BlitSurface(pixels.get(), nullptr, screen, &area) == 0) SDL_UpdateWindowSurfaceRects(m_handle, &area, 1);
}

bool native_window::any_open() {
    return open_count > 0;
}

void native_window::deliver_input() {
    // Checked before each poll, since handling an event may close the last window and shut down
    // SDL's video with it.
    for (SDL_Event event; any_open() && SDL_PollEvent(&event);) {
        switch (event.type) {
        case SDL_WINDOWEVENT: deliver(event.window); break;
        case SDL_MOUSEBUTTONDOWN: deliver(event.button); break;
        case SDL_MOUSEMOTION: deliver(event.motion); break;
        case SDL_KEYDOWN: deliver(event.key); break;
        case SDL_TEXTINPUT: deliver(event.text); break;
        default: break;
        }
    }
}

}  // namespace velmora::toolkit
