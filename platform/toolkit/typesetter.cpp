#include "toolkit/typesetter.h"

#include "velmora/lib/strings.h"

#include <set>
#include <span>

namespace velmora::toolkit {
namespace {

PangoContext* new_context(PangoFontMap* fonts, PangoDirection direction) {
    PangoContext* context = pango_font_map_create_context(fonts);
    pango_context_set_base_dir(context, direction);
    // Text is drawn into images, whose pixels have no known order of colour stripes.
    const lib::c_handle<cairo_font_options_t, cairo_font_options_destroy> options(cairo_font_options_create());
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_SLIGHT);
    pango_cairo_context_set_font_options(context, options.get());
    return context;
}

std::set<std::string> list_families(PangoFontMap* fonts) {
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(fonts, &families, &count);
    const lib::c_handle<PangoFontFamily*, g_free> owner(families);
    std::set<std::string> names;
    for (PangoFontFamily* family : std::span(families, count))
        names.insert(lib::to_lower(pango_font_family_get_name(family)));
    return names;
}

}  // namespace

/// Each typesetter holds `lock` for as long as it lives, in its `m_lock`. The lock analysis cannot follow a lock that a
/// member holds from the constructor on, so a function that uses what the lock guards first calls `assert_held`, which
/// takes the typesetter's word for it and checks nothing. The set of families is made with the resources and only read
/// afterwards.
struct typesetter::resources {
    lib::critical_section lock;
    PangoFontMap* const fonts VELMORA_PT_GUARDED_BY(lock) = pango_cairo_font_map_new();
    PangoContext* const left_to_right VELMORA_PT_GUARDED_BY(lock) = new_context(fonts, PANGO_DIRECTION_LTR);
    PangoContext* const right_to_left VELMORA_PT_GUARDED_BY(lock) = new_context(fonts, PANGO_DIRECTION_RTL);
    const std::set<std::string> families = list_families(fonts);

    void assert_held() const VELMORA_ASSERT_CAPABILITY(lock) {}
};

typesetter::resources& typesetter::shared_resources() {
    static auto* const instance = new resources;  // never destroyed: text may outlive every static object
    return *instance;
}

typesetter::typesetter() : m_shared(shared_resources()), m_lock(m_shared.lock) {}

bool typesetter::has_family(const std::string& name) const {
    return m_shared.families.contains(name);
}

pango_layout_ptr typesetter::new_layout(std::string_view text, bool right_to_left) const {
    m_shared.assert_held();
    pango_layout_ptr layout(pango_layout_new(right_to_left ? m_shared.right_to_left : m_shared.left_to_right));
    pango_layout_set_auto_dir(layout.get(), false);
    if (!text.empty()) pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    return layout;
}

pango_font_ptr typesetter::describe(const font& f) {
    pango_font_ptr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), f.family.c_str());
    pango_font_description_set_absolute_size(description.get(), std::max(f.size, 1.0) * PANGO_SCALE);
    pango_font_description_set_weight(description.get(), f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description.get(), f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

std::string make_valid_utf8(std::string_view text) {
    if (text.empty()) return {};
    return lib::c_handle<char, g_free>(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()))).get();
}

}  // namespace velmora::toolkit
