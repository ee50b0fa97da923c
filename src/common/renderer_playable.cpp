/*
 * Ties a media item to its surface, its datasource and the context that is told of its progress.
 * The base class tracks whether the item is started, hidden and on the surface, so that repeated
 * calls do not reach the surface twice. With a datasource, start reports started and requests
 * data, and each arrival calls readdone. renderer_playable_dsall gathers the pieces and publishes
 * them together at the end of the file. stop may come in between; it takes m_src away, and a late
 * readdone then does nothing.
 */
#include "velmora/common/renderer_playable.h"

#include "lib/value_parselets.h"
#include "velmora/common/factories.h"
#include "velmora/common/surface.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/node.h"
#include "velmora/lib/strings.h"
#include "velmora/net/datasource_factory.h"
#include "velmora/net/read_failure.h"

#include <cassert>
#include <new>
#include <optional>
#include <utility>

namespace velmora::common {

namespace {

/// The attribute `name`, or its SMIL 1.0 form `old_name`, in microseconds.
std::optional<net::timestamp_t> clip_time(const lib::node& node, const char* name, const char* old_name) {
    const char* value = node.get_attribute(name);
    if (!value) value = node.get_attribute(old_name);
    if (!value) return std::nullopt;

    lib::mediaclipping_p parser;
    // The parser's time is in milliseconds, so 1500 becomes 1500000. A negative or unreadable
    // value counts as missing, after a warning.
    if (lib::parse_prefix(parser, value) >= 0 && parser.get_time() >= 0)
        return net::timestamp_t{parser.get_time()} * 1000;
    lib::logger::get_logger()->warn("Cannot parse %s", name);
    return std::nullopt;
}

}  // namespace

renderer_playable::renderer_playable(playable_notification* context, cookie_type cookie, const lib::node* node,
                                     lib::event_processor* evp)
    : playable_imp(context, cookie, node, evp), m_erase_never(lib::view_of(node->get_attribute("erase")) == "never") {}

void renderer_playable::start(double) {
    // The exchange lets one start through until the next stop. An item without a surface is marked
    // as started too.
    if (m_activated.exchange(true))
        lib::logger::get_logger()->trace("renderer_playable.start(%p): already started", static_cast<void*>(this));
    else if (m_dest)
        show_on_surface();
    else
        lib::logger::get_logger()->trace("renderer_playable.start: no destination surface, skipping media item");
}

void renderer_playable::stop() {
    if (!m_activated)
        lib::logger::get_logger()->trace("renderer_playable.stop(%p): not started", static_cast<void*>(this));
    else
        leave_surface();
    m_activated = false;
}

void renderer_playable::pause(pause_display d) {
    // Only display_hide has an effect, and only the first time. An item that is not on the surface
    // yet just keeps the flag, which show_on_surface reads later.
    if (d != display_hide || std::exchange(m_hidden, true)) return;
    if (m_on_surface) m_dest->hide(this);
}

void renderer_playable::resume() {
    if (std::exchange(m_hidden, false) && m_on_surface) m_dest->show(this);
}

void renderer_playable::show_on_surface() {
    if (!m_dest || std::exchange(m_on_surface, true)) return;
    if (m_hidden)
        m_dest->hide(this);  // which still gives it its place among the others
    else
        m_dest->show(this);
}

void renderer_playable::leave_surface() {
    // Reset, so that the item does not begin hidden when it is started again.
    m_hidden = false;
    if (std::exchange(m_on_surface, false)) m_dest->renderer_done(this);
}

bool renderer_playable::user_event(const lib::point& where, int what) {
    if (!user_event_sensitive(where)) return false;
    assert(what == user_event_click || what == user_event_mouse_over);
    // A sensitive item takes the event even where it draws nothing, and then reports it as beside.
    // Only an item that is not sensitive returns false.
    const bool drawn = draws_at(where);
    if (what == user_event_click)
        drawn ? m_context->clicked(m_cookie) : m_context->clicked_beside(m_cookie);
    else
        drawn ? m_context->pointed(m_cookie) : m_context->pointed_beside(m_cookie);
    return true;
}

bool renderer_playable::draws_at(const lib::point&) {
    return true;
}

bool renderer_playable::user_event_sensitive(const lib::point&) {
    const char* const value = m_node->get_attribute("sensitivity");
    const std::string_view sensitivity = value ? value : "opaque";
    if (sensitivity == "transparent") return false;
    // Shared by all items, so the message is traced once in the process.
    static std::atomic<bool> traced = false;
    if (sensitivity != "opaque" && !traced.exchange(true)) {
        lib::logger::get_logger()->trace("%s: only \"transparent\" and \"opaque\" implemented for sensitive attribute",
                                         m_node->get_sig().c_str());
    }
    return true;
}

void renderer_playable::transition_freeze_end(lib::rect) {
    m_context->transitioned(m_cookie);
}

void renderer_playable::_init_clip_begin_end() {
    m_clip_begin = clip_time(*m_node, "clipBegin", "clip-begin").value_or(0);
    m_clip_end = clip_time(*m_node, "clipEnd", "clip-end").value_or(net::no_clip_end);
}

renderer_playable_ds::renderer_playable_ds(playable_notification* context, cookie_type cookie, const lib::node* node,
                                           lib::event_processor* evp, factories* factory)
    : renderer_playable(context, cookie, node, evp) {
    if (net::datasource_factory* sources = factory->get_datasource_factory()) {
        const net::cannot_open_told_by_caller told_here;
        m_src = lib::adopt(sources->new_raw_datasource(node->get_url("src")));
    }
    // An item without a src attribute has nothing to open, so no failure is told.
    if (!m_src && node->get_attribute("src"))
        net::tell_cannot_open(node->get_local_name().c_str(), node->get_url("src"), node);
}

void renderer_playable_ds::start(double t) {
    // Tested before the base start, which would only trace a second call and return, so that
    // started would be reported twice.
    if (m_activated) {
        lib::logger::get_logger()->trace("renderer_playable_ds.start(%p): already started", static_cast<void*>(this));
        return;
    }
    renderer_playable::start(t);
    m_context->started(m_cookie);
    if (m_src) {
        request_data();
        return;
    }
    lib::logger::get_logger()->trace("renderer_playable_ds.start: no datasource, skipping media item");
    m_context->stopped(m_cookie);
}

void renderer_playable_ds::stop() {
    renderer_playable::stop();
    // Moved out first, so that a readdone during the stop finds no source. A later start has
    // nothing to read and reports stopped at once.
    if (const auto src = std::move(m_src)) src->stop();
    if (m_context) m_context->stopped(m_cookie);
}

void renderer_playable_ds::seek(double t) {
    lib::logger::get_logger()->trace("renderer_playable_ds: seek(%f) not implemented", t);
}

void renderer_playable_ds::request_data() {
    m_src->start(m_event_processor, new lib::no_arg_callback(this, &renderer_playable_ds::readdone));
}

void renderer_playable_dsall::readdone() {
    // m_data points into m_bytes, so nothing may be appended once it is set.
    if (!m_src || m_data) return;
    if (collect()) {
        if (!m_src->end_of_file()) {
            request_data();
            return;
        }
        m_data_size = m_bytes.size();
        // c_str is not null even when no bytes came, so a set m_data also means that reading is
        // complete.
        m_data = m_bytes.c_str();
        if (m_dest) m_dest->need_redraw();
    }
    m_src->stop();
    m_context->stopped(m_cookie);
}

/// Moves the source's bytes to `m_bytes`. False when there is no room for them.
bool renderer_playable_dsall::collect() {
    const char* const bytes = m_src->get_read_ptr();
    // A null pointer or a negative size counts as no bytes.
    const int count = bytes ? std::max(m_src->size(), 0) : 0;
    bool stored = true;
    try {
        m_bytes.append(bytes, bytes + count);
    } catch (const std::bad_alloc&) {
        lib::logger::get_logger()->fatal("renderer_playable_dsall.readdone: cannot allocate %d bytes", count);
        stored = false;
    }
    // The bytes are reported as read even if they could not be stored; the caller then stops the
    // source.
    m_src->readdone(count);
    return stored;
}

}  // namespace velmora::common
