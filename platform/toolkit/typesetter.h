#pragma once

#include "toolkit/font.h"
#include "velmora/lib/c_handle.h"
#include "velmora/lib/locks.h"

#include <pango/pangocairo.h>

namespace velmora::toolkit {

using pango_layout_ptr = lib::c_handle<PangoLayout, g_object_unref>;
using pango_font_ptr = lib::c_handle<PangoFontDescription, pango_font_description_free>;

/// Exclusive use of Pango, whose fonts are shared and not thread-safe. A layout is made, used and freed only while a
/// typesetter lives. Internal to the toolkit.
class typesetter {
public:
    typesetter();

    /// `name` is in lower case.
    bool has_family(const std::string& name) const;
    /// `text` is valid UTF-8.
    pango_layout_ptr new_layout(std::string_view text, bool right_to_left = false) const;
    static pango_font_ptr describe(const font& f);

private:
    struct resources;

    static resources& shared_resources();

    resources& m_shared;
    const lib::scoped_lock m_lock;
};

/// `text` with U+FFFD in place of each byte that is not part of valid UTF-8.
std::string make_valid_utf8(std::string_view text);

}  // namespace velmora::toolkit
