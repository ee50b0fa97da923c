/*
 * Gives the size of the view and encoded pictures of what it shows. A screenshot passes through
 * three steps, each of which can fail: finding the format by name, fetching the picture and
 * encoding it. The result is copied into a plain C buffer for the caller.
 */
#include "velmora/gui/cocoa/cocoa_gui_screen.h"

#include "toolkit/image_codec.h"
#include "velmora/gui/cocoa/velmora_view.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"

#include <cstdlib>

namespace velmora::gui::cocoa {
namespace {

using toolkit::image_type;

// The accepted names: "jpeg" is one, "jpg" is not.
constexpr lib::keyword<image_type> image_types[] = {
    {"tiff", image_type::tiff}, {"bmp", image_type::bmp}, {"gif", image_type::gif},
    {"jpeg", image_type::jpeg}, {"png", image_type::png},
};

}  // namespace

void cocoa_gui_screen::get_size(int* width, int* height) {
    const lib::size extent = m_view->currentSize();
    *width = static_cast<int>(extent.w);
    *height = static_cast<int>(extent.h);
}

// On success the caller owns the malloc'ed buffer and releases it with free(). On each failure the
// outputs stay null and 0, as set at the top.
bool cocoa_gui_screen::get_screenshot(const char* type, char** out_data, std::size_t* out_size) {
    lib::logger* log = lib::logger::get_logger();
    *out_data = nullptr;
    *out_size = 0;

    const std::optional<image_type> format = lib::lookup(image_types, type);
    if (!format) {
        log->trace("get_screenshot: unknown filetype \"%s\"", type ? type : "");
        return false;
    }
    const toolkit::image picture = m_view->_getOnScreenImage();
    if (!picture) {
        log->trace("get_screenshot: cannot get screen shot");
        return false;
    }
    const std::string bytes = encode_image(picture, *format);
    // Returning here also keeps malloc from being asked for 0 bytes, where a null result would not
    // mean a lack of memory.
    if (bytes.empty()) {
        log->trace("get_screenshot: cannot convert screenshot to %s format", type);
        return false;
    }
    *out_data = static_cast<char*>(std::malloc(bytes.size()));
    if (!*out_data) {
        log->trace("get_screenshot: out of memory");
        return false;
    }
    *out_size = bytes.copy(*out_data, bytes.size());
    return true;
}

}  // namespace velmora::gui::cocoa
