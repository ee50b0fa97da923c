#pragma once

#include "velmora/common/gui_screen.h"
#include "velmora/lib/api.h"

namespace velmora::gui::cocoa {

class VelmoraView;

/// Screenshots of a view, for a host's `gui_player::get_gui_screen`.
class VELMORA_API cocoa_gui_screen : public common::gui_screen {
public:
    /// `view` is a `VelmoraView`, which stays the host's.
    explicit cocoa_gui_screen(void* view) : m_view(static_cast<VelmoraView*>(view)) {}

    /// Any thread.
    void get_size(int* width, int* height) override;
    /// `type` is "tiff", "bmp", "gif", "jpeg" or "png". Main thread only.
    bool get_screenshot(const char* type, char** out_data, std::size_t* out_size) override;

private:
    VelmoraView* const m_view;
};

}  // namespace velmora::gui::cocoa
