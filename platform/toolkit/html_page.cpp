#include "toolkit/html_page.h"

#include "toolkit/html_style_sheet.h"
#include "toolkit/image_codec.h"
#include "toolkit/text_layout.h"
#include "toolkit/typesetter.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"

#include <gumbo.h>
#include <litehtml/litehtml.h>

#include <deque>
#include <map>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace velmora::toolkit {
namespace {

/// The layout engine recurses over the elements.
constexpr int max_nesting = 256;
/// It makes a cell for each column that a table cell spans.
constexpr int max_column_span = 1000;
/// It cannot be interrupted, and this many visits to an element take it seconds.
constexpr double max_layout_visits = 1e7;
/// Ends a cycle of imports.
constexpr int max_style_sheets = 64;
/// Why a page beyond the limits above is not shown.
constexpr const char* too_big = "too deep or too large to lay out";

/// Elements that HTML knows to be empty.
constexpr std::string_view void_elements[] = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                              "input", "link", "meta", "param", "source", "track", "wbr"};
/// Elements whose text may hold what looks like markup.
constexpr std::string_view raw_text_elements[] = {"script", "style"};

bool is_one_of(std::string_view name, std::span<const std::string_view> names) {
    return std::ranges::find(names, name) != names.end();
}

constexpr std::string_view byte_order_mark = "\xef\xbb\xbf";

/// XHTML, such as the chapters of an e-book, begins with its XML declaration or names its namespace.
bool is_xhtml(std::string_view page) {
    return lib::trim_view(page).starts_with("<?xml") ||
           page.find("http://www.w3.org/1999/xhtml") != std::string_view::npos;
}

/// The position of the `>` that ends the tag that begins at `start`, outside quoted values; `npos` without one.
std::size_t end_of_tag(std::string_view page, std::size_t start) {
    char quote = 0;
    for (std::size_t at = start; at < page.size(); ++at) {
        const char c = page[at];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return at;
        }
    }
    return std::string_view::npos;
}

/// XHTML as HTML: an element that XML closes in its start tag, such as `<title/>` or `<a id="p7"/>`, gets an end tag,
/// where HTML would leave it open to take in all that follows.
std::string xhtml_as_html(std::string_view page) {
    constexpr std::size_t npos = std::string_view::npos;
    std::string html;
    std::size_t copied = 0;
    for (std::size_t at = page.find('<'); at != npos; at = page.find('<', at + 1)) {
        if (page.substr(at).starts_with("<!--")) {
            at = page.find("-->", at);
            if (at == npos) break;
            continue;
        }
        if (at + 1 == page.size() || !lib::is_alpha(page[at + 1])) continue;
        const std::size_t end = end_of_tag(page, at);
        if (end == npos) break;
        const std::string_view name = page.substr(at + 1, page.find_first_of(" \t\r\n/>", at + 1) - at - 1);
        const std::string known_name = lib::to_lower(name.substr(name.find(':') + 1));
        if (page[end - 1] == '/' && !is_one_of(known_name, void_elements)) {
            html.append(page.substr(copied, end - 1 - copied)).append("></").append(name).append(">");
            copied = end + 1;
        } else if (is_one_of(known_name, raw_text_elements)) {
            at = std::min(page.find("</" + std::string(name), end), page.size() - 1);
            continue;
        }
        at = end;
    }
    return html.append(page.substr(std::min(copied, page.size())));
}

color to_color(const litehtml::web_color& c) {
    return {c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0};
}

lib::rect to_rect(const litehtml::position& p) {
    return lib::rect::from_edges(p.x, p.y, std::int64_t{p.x} + p.width, std::int64_t{p.y} + p.height);
}

bool spans_too_far(const GumboElement& element) {
    const GumboAttribute* span = gumbo_get_attribute(&element.attributes, "colspan");
    return span && lib::leading_number<double>(span->value).value_or(0) > max_column_span;
}

bool is_too_big_to_build(const std::string& html) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;  // each error keeps a copy of the stack of open elements
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    std::vector<const GumboNode*> level{output->root};
    bool too_wide = false;
    for (int depth = 0; depth < max_nesting && !level.empty(); ++depth) {
        for (const GumboNode* node : std::exchange(level, {})) {
            if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
            too_wide |= spans_too_far(node->v.element);
            const GumboVector& children = node->v.element.children;
            for (void* child : std::span(children.data, children.length))
                level.push_back(static_cast<GumboNode*>(child));
        }
    }
    gumbo_destroy_output(&options, output);
    return too_wide || !level.empty();
}

/// A box that shrinks to fit its content lays that out more than once, so the cost of nested ones is exponential.
double layout_visits(const litehtml::element& box) {
    double inside = 0;
    for (std::size_t i = 0; i < box.get_children_count(); ++i)
        inside += layout_visits(*box.get_child(static_cast<int>(i)));
    if (box.get_display() == litehtml::display_table_cell) return 1 + 3 * inside;
    const bool shrinks = box.get_display() == litehtml::display_inline_block || !box.in_normal_flow() ||
                         box.get_float() != litehtml::float_none;
    return 1 + (shrinks ? 2 : 1) * inside;
}

font first_installed(std::string_view families, int size) {
    const double usable_size = std::clamp(size, 1, 1024);
    for (const std::string_view family : lib::split_trim(families, ','))
        if (auto found = font::of_family(lib::trim_view(family, "'\""), usable_size)) return *found;
    return *font::user_font(usable_size);
}

/// What the layout engine needs of its host: fonts, resources and drawing.
class page_container final : public litehtml::document_container {
public:
    page_container(const net::url& location, const resource_loader& loader, lib::size viewport)
        : m_base(location), m_is_local(location.is_local_file()), m_loader(&loader), m_viewport(viewport) {}
    virtual ~page_container() = default;

    /// From now on nothing is fetched: what the page shows has come with its layout.
    void end_loading() { m_loader = nullptr; }
    /// Where the next drawing goes.
    void draw_into(const image& picture) { m_canvases = {canvas(picture)}; }

    litehtml::uint_ptr create_font(const char* families, int size, int weight, litehtml::font_style style,
                                   unsigned decoration, litehtml::font_metrics* metrics) override {
        page_font& f = m_fonts.emplace_back(page_font{first_installed(lib::view_of(families), size), decoration});
        f.typeface.bold = weight >= 600;
        f.typeface.italic = style == litehtml::fontStyleItalic;
        const typesetter pango;
        const pango_layout_ptr sample = lay_out(pango, "x", f);
        PangoRectangle ink;
        PangoRectangle line;
        pango_layout_get_pixel_extents(sample.get(), &ink, &line);
        f.ascent = PANGO_PIXELS(pango_layout_get_baseline(sample.get()));
        metrics->height = line.height;
        metrics->ascent = f.ascent;
        metrics->descent = line.height - f.ascent;
        metrics->x_height = ink.height;
        metrics->draw_spaces = decoration != 0;
        return reinterpret_cast<litehtml::uint_ptr>(&f);
    }

    int text_width(const char* text, litehtml::uint_ptr handle) override {
        const typesetter pango;
        int width = 0;
        pango_layout_get_pixel_size(lay_out(pango, text, font_of(handle)).get(), &width, nullptr);
        return width;
    }

    void draw_text(litehtml::uint_ptr, const char* text, litehtml::uint_ptr handle, litehtml::web_color ink,
                   const litehtml::position& where) override {
        const lib::rect box = to_rect(where);
        if ((box & target().clip()).empty()) return;
        const page_font& f = font_of(handle);
        const auto rule = [&](int y) { target().fill({{box.x, box.y + y}, {box.w, 1}}, to_color(ink)); };
        if (f.decoration & litehtml::font_decoration_underline) rule(f.ascent + 1);
        if (f.decoration & litehtml::font_decoration_linethrough) rule(f.ascent * 2 / 3);
        if (f.decoration & litehtml::font_decoration_overline) rule(0);

        const typesetter pango;
        const auto cr = target().context(to_color(ink));
        cairo_move_to(cr.get(), box.x, box.y);
        pango_cairo_show_layout(cr.get(), lay_out(pango, text, f).get());
    }

    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override {
        const lib::rect box = to_rect(marker.pos);
        if (marker.marker_type == litehtml::list_style_type_square) return target().fill(box, to_color(marker.color));
        path dot;
        dot.move_to(box.x + box.w / 2.0, box.y + box.h / 2.0);
        dot.close();
        target().stroke(dot, to_color(marker.color), box.w);
    }

    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& paint) override {
        const canvas area = target().clipped(to_rect(paint.clip_box));
        area.fill(area.clip(), to_color(paint.color));
        const lib::rect first =
            to_rect({paint.position_x, paint.position_y, paint.image_size.width, paint.image_size.height});
        if (paint.image.empty() || first.empty()) return;

        const image& picture = image_at(paint.image, paint.baseurl);
        if (paint.repeat == litehtml::background_repeat_no_repeat)
            return area.draw(picture, first, picture.bounds(), compositing::source_over, 1, interpolation::fine);
        lib::rect covered = area.clip();
        if (paint.repeat == litehtml::background_repeat_repeat_x)
            covered = {{covered.x, first.y}, {covered.w, first.h}};
        if (paint.repeat == litehtml::background_repeat_repeat_y)
            covered = {{first.x, covered.y}, {first.w, covered.h}};
        area.tile(picture.scaled(picture.bounds(), first.size()), covered, first.left_top());
    }

    void draw_borders(litehtml::uint_ptr, const litehtml::borders& borders, const litehtml::position& where,
                      bool) override {
        const lib::rect box = to_rect(where);
        const auto side = [&](const litehtml::border& border, std::int64_t left, std::int64_t top, std::int64_t right,
                              std::int64_t bottom) {
            if (border.style <= litehtml::border_style_hidden) return;
            target().fill(lib::rect::from_edges(left, top, right, bottom), to_color(border.color));
        };
        const std::int64_t l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
        side(borders.left, l, t, l + borders.left.width, b);
        side(borders.right, r - borders.right.width, t, r, b);
        side(borders.top, l, t, r, t + borders.top.width);
        side(borders.bottom, l, b - borders.bottom.width, r, b);
    }

    void set_clip(const litehtml::position& where, const litehtml::border_radiuses&, bool, bool) override {
        m_canvases.push_back(target().clipped(to_rect(where)));
    }
    void del_clip() override {
        if (m_canvases.size() > 1) m_canvases.pop_back();
    }

    void get_image_size(const char* source, const char* base, litehtml::size& extent) override {
        const lib::size found = image_at(lib::view_of(source), lib::view_of(base)).size();
        extent.width = static_cast<int>(found.w);
        extent.height = static_cast<int>(found.h);
    }

    void import_css(std::string& text, const std::string& source, std::string& base) override {
        if (++m_style_sheets > max_style_sheets) return;
        const net::url location = resolve(source, base);
        text = load(location);
        base = location.get_url();
    }

    void set_base_url(const char* base) override { m_base = resolve(lib::view_of(base), ""); }

    void transform_text(std::string& text, litehtml::text_transform how) override {
        text = make_valid_utf8(text);
        if (text.empty()) return;
        const bool only_first = how == litehtml::text_transform_capitalize;
        const gssize count = only_first ? g_utf8_next_char(text.data()) - text.data() : std::ssize(text);
        const auto change_case = how == litehtml::text_transform_lowercase ? g_utf8_strdown : g_utf8_strup;
        text.replace(0, count, lib::c_handle<char, g_free>(change_case(text.data(), count)).get());
    }

    void get_client_rect(litehtml::position& client) const override {
        client = {0, 0, static_cast<int>(m_viewport.w), static_cast<int>(m_viewport.h)};
    }

    void get_media_features(litehtml::media_features& media) const override {
        litehtml::position client;
        get_client_rect(client);
        media = {};
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = client.width;
        media.height = media.device_height = client.height;
        media.color = 8;
        media.resolution = dots_per_inch;
    }

    int pt_to_px(int points) const override { return lib::saturate<int>(std::int64_t{points} * dots_per_inch / 72); }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "Times"; }
    void get_language(std::string& language, std::string&) const override { language = "en"; }

    /// Backgrounds are asked for as the page is laid out, so that what scrolls into view later has come already.
    void load_image(const char* source, const char* base, bool) override {
        image_at(lib::view_of(source), lib::view_of(base));
    }

    // Fonts live as long as the page, and the rest is a browser's business.
    void delete_font(litehtml::uint_ptr) override {}
    void set_caption(const char*) override {}
    void link(const litehtml::document::ptr&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const char*, const litehtml::element::ptr&) override {}
    void set_cursor(const char*) override {}
    litehtml::element::ptr create_element(const char*, const litehtml::string_map&,
                                          const litehtml::document::ptr&) override {
        return nullptr;
    }

private:
    static constexpr int dots_per_inch = 96;

    struct page_font {
        font typeface;
        unsigned decoration;
        int ascent = 0;
    };

    static const page_font& font_of(litehtml::uint_ptr handle) { return *reinterpret_cast<const page_font*>(handle); }

    static pango_layout_ptr lay_out(const typesetter& pango, std::string_view text, const page_font& f) {
        pango_layout_ptr layout = pango.new_layout(make_valid_utf8(text));
        pango_layout_set_font_description(layout.get(), typesetter::describe(f.typeface).get());
        return layout;
    }

    const canvas& target() const { return m_canvases.back(); }

    net::url resolve(std::string_view source, std::string_view base) const {
        return net::url(std::string(source)).join_to_base(base.empty() ? m_base : net::url(std::string(base)));
    }

    /// A page from elsewhere has no business with this machine's files.
    std::string load(const net::url& location) const {
        if (!m_loader || (!m_is_local && location.is_local_file())) return "";
        return m_loader->load(location).value_or("");
    }

    const image& image_at(std::string_view source, std::string_view base) {
        const net::url location = resolve(source, base);
        const auto [entry, is_new] = m_images.try_emplace(location.get_url());
        if (is_new) entry->second = decode_image(load(location));
        return entry->second;
    }

    net::url m_base;
    const bool m_is_local;
    const resource_loader* m_loader;  ///< Null once the page is laid out.
    const lib::size m_viewport;
    std::vector<canvas> m_canvases;  ///< The whole viewport, and above it each clip in force.
    std::deque<page_font> m_fonts;
    std::map<std::string, image> m_images;
    int m_style_sheets = 0;
};

/// The room that the margin, border and padding of `element` take above its content, and below it. Each of them may be
/// as large as an int holds, which their sum may not be.
std::int64_t room_above(const litehtml::element& element) {
    return std::int64_t{element.margin_top()} + element.border_top() + element.padding_top();
}
std::int64_t room_below(const litehtml::element& element) {
    return std::int64_t{element.margin_bottom()} + element.border_bottom() + element.padding_bottom();
}

/// An inline element has no box of its own: its content has, line by line.
bool has_own_box(const litehtml::element& element) {
    const bool is_inline = element.get_display() == litehtml::display_inline && element.get_children_count() > 0;
    return !is_inline && element.is_visible() && element.get_placement().height > 0;
}

/// Every pass of the layout engine's drawing visits every element. This far above and below the viewport, a block
/// in the flow whose height follows its content is left out, with all inside it, as nothing of it can show there.
constexpr int drawn_margin = 1024;

}  // namespace

struct html_page::layout {
    layout(const net::url& location, lib::size viewport, const resource_loader& loader)
        : container(location, loader, viewport) {}

    /// Once laid out.
    void index(const litehtml::element::ptr& element) {
        const std::size_t place = elements.size();
        elements.push_back(element.get());
        if (const char* id = element->get_attr("id")) ids.try_emplace(id, place);
        if (const char* name = element->get_attr("name"); name && lib::view_of(element->get_tagName()) == "a")
            anchors.try_emplace(name, place);
        for (std::size_t i = 0; i < element->get_children_count(); ++i) index(element->get_child(static_cast<int>(i)));
        if (element->is_positioned() || element->get_float() != litehtml::float_none)
            for (auto above = element->parent(); above && holds_out_of_flow.insert(above.get()).second;)
                above = above->parent();
    }

    /// Whether all that `element` draws lies within its box, give or take `drawn_margin`.
    bool may_leave_out(const litehtml::element& element) const {
        return !element.is_inline_box() && element.in_normal_flow() && !element.is_positioned() &&
               element.get_css_height().is_predefined() && !holds_out_of_flow.contains(&element);
    }

    /// Skips the blocks inside `block` that lie wholly above `top` or below `bottom`, and notes them in `skipped`.
    void leave_out(const litehtml::element& block, std::int64_t top, std::int64_t bottom,
                   std::vector<litehtml::element*>& skipped) {
        for (std::size_t i = 0; i < block.get_children_count(); ++i) {
            const litehtml::element::ptr child = block.get_child(static_cast<int>(i));
            if (!child->is_visible() || !may_leave_out(*child)) continue;
            const litehtml::position box = child->get_placement();
            if (std::int64_t{box.y} + box.height + room_below(*child) < top || box.y - room_above(*child) > bottom) {
                child->skip(true);
                skipped.push_back(child.get());
            } else {
                leave_out(*child, top, bottom, skipped);
            }
        }
    }

    page_container container;
    litehtml::context defaults;
    litehtml::document::ptr document;
    std::vector<const litehtml::element*> elements;        ///< In document order.
    std::unordered_map<std::string, std::size_t> ids;      ///< The place of each in `elements`.
    std::unordered_map<std::string, std::size_t> anchors;  ///< By name.
    /// What holds an element that is positioned or floats, which may lie anywhere.
    std::unordered_set<const litehtml::element*> holds_out_of_flow;
};

html_page::html_page(const net::url& location, lib::size viewport, const resource_loader& loader)
    : m_viewport(viewport) {
    const bool drawable = static_cast<bool>(image(viewport, image::opaque));
    std::string unread = "No room to draw it";
    const std::optional<std::string> source = drawable ? loader.load(location, &unread) : std::nullopt;
    std::string html = make_valid_utf8(source.value_or(""));
    // The layout engine would show the mark as a line of its own.
    if (html.starts_with(byte_order_mark)) html.erase(0, byte_order_mark.size());
    if (is_xhtml(html)) html = xhtml_as_html(html);
    const auto fail = [&](const std::string& reason) {
        if (!loader.is_cancelled())
            lib::logger::get_logger()->error("%s: cannot show web page: %s", repr(location).c_str(), reason.c_str());
        m_layout.reset();
    };
    if (!source || is_too_big_to_build(html)) {
        fail(source ? too_big : unread);
        return;
    }

    m_layout = std::make_unique<layout>(location, viewport, loader);
    m_layout->defaults.load_master_stylesheet(html_style_sheet);
    m_layout->document = litehtml::document::createFromUTF8(html.c_str(), &m_layout->container, &m_layout->defaults);
    const litehtml::element::ptr root = m_layout->document->root();
    if (!root || layout_visits(*root) > max_layout_visits) {
        fail(too_big);
        return;
    }
    m_layout->document->render(static_cast<int>(viewport.w));
    m_layout->container.end_loading();
    m_layout->index(root);
}

html_page::~html_page() = default;

std::optional<int> html_page::top_of(std::string_view fragment) const {
    if (!m_layout) return std::nullopt;
    const std::string name(fragment);
    const auto place = [&](const std::unordered_map<std::string, std::size_t>& names) -> std::optional<std::size_t> {
        const auto found = names.find(name);
        return found == names.end() ? std::nullopt : std::optional(found->second);
    };
    std::optional<std::size_t> named = place(m_layout->ids);
    if (!named) named = place(m_layout->anchors);
    if (!named) return std::nullopt;
    const auto& elements = m_layout->elements;
    const auto shown = std::find_if(elements.begin() + static_cast<std::ptrdiff_t>(*named), elements.end(),
                                    [](const litehtml::element* e) { return has_own_box(*e); });
    if (shown == elements.end()) return std::nullopt;
    const litehtml::element& box = **shown;
    return lib::saturate<int>(std::int64_t{box.get_placement().y} - box.padding_top() - box.border_top());
}

int html_page::scroll_limit() const {
    if (!m_layout) return 0;
    return lib::saturate<int>(std::max<std::int64_t>(0, std::int64_t{m_layout->document->height()} - m_viewport.h));
}

image html_page::draw(int scroll) const {
    if (!m_layout) return {};
    const image picture(m_viewport, image::opaque);
    canvas(picture).fill(picture.bounds(), color::white());
    m_layout->container.draw_into(picture);
    litehtml::position client;
    m_layout->container.get_client_rect(client);
    std::vector<litehtml::element*> skipped;
    const std::int64_t top = scroll;
    m_layout->leave_out(*m_layout->document->root(), top - drawn_margin, top + client.height + drawn_margin, skipped);
    m_layout->document->draw(0, 0, lib::saturate<int>(-top), &client);
    for (litehtml::element* element : skipped) element->skip(false);
    return picture;
}

}  // namespace velmora::toolkit
