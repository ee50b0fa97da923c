/*
 * Pulls bytes from an upstream source through a filter call into an output buffer, with at most
 * one upstream request outstanding. A client that starts, or that consumes output, causes a
 * request; the event that answers it runs the filter, asks for more and posts the client's
 * callback once there is output or the input has ended.
 */
#include "net/filter_datasource.h"

#include <cassert>

namespace velmora::net {

filter_datasource_impl::filter_datasource_impl(datasource* src) : m_src(lib::adopt(src)) {}

filter_datasource_impl::~filter_datasource_impl() {
    filter_datasource_impl::stop();
}

void filter_datasource_impl::start(lib::event_processor* evp, lib::event* callback) {
    const lib::scoped_lock lock(m_lock);
    assert(!m_client.is_waiting());
    m_client.hold(evp, callback);
    wake_client_if_ready();
    request_input(evp);
}

void filter_datasource_impl::stop() {
    // Declared outside the locked block, so that the withdrawn event is destroyed and the source
    // stopped and released without `m_lock` held.
    std::unique_ptr<lib::event> unposted;
    lib::ref_ptr<datasource> src;
    {
        const lib::scoped_lock lock(m_lock);
        unposted = m_client.withdraw();
        src = std::move(m_src);
    }
    if (src) src->stop();
}

bool filter_datasource_impl::end_of_file() {
    const lib::scoped_lock lock(m_lock);
    return !m_output.buffer_not_empty() && input_ended();
}

char* filter_datasource_impl::get_read_ptr() {
    return m_output.get_read_ptr();
}

int filter_datasource_impl::size() const {
    return m_output.size();
}

void filter_datasource_impl::readdone(int len) {
    const lib::scoped_lock lock(m_lock);
    m_output.readdone(len);
    // A full buffer may have put off the next request; the room made here lets it go out.
    request_input(m_client.processor());
}

unsigned long filter_datasource_impl::_process(char* data, unsigned long len) {
    m_output.append(data, static_cast<int>(len));
    return len;
}

void filter_datasource_impl::data_avail() {
    const lib::scoped_lock lock(m_lock);
    // The event that is running still holds the token, so without this reset `request_input` below
    // would take the request for outstanding and never ask again.
    m_request.reset();
    // `stop` has taken the source while the event was on its way.
    if (!m_src) return;
    if (!m_output.buffer_full() && m_src->size() > 0) {
        char* data = m_src->get_read_ptr();
        // Of 100 bytes offered, a filter that uses 60 leaves 40 unread upstream, to be offered
        // again.
        m_src->readdone(data ? static_cast<int>(_process(data, m_src->size())) : 0);
    }
    request_input(m_client.processor());
    wake_client_if_ready();
}

bool filter_datasource_impl::input_ended() {
    return !m_src || m_src->end_of_file();
}

void filter_datasource_impl::request_input(lib::event_processor* evp) {
    if (!evp || !m_request.expired() || input_ended() || m_output.buffer_full()) return;
    // The event holds the token, so that a request also ends when its event is dropped unfired.
    const auto token = std::make_shared<char>();
    m_request = token;
    m_src->start(evp, lib::make_event([self = lib::retain(this), token] { self->data_avail(); }));
}

void filter_datasource_impl::wake_client_if_ready() {
    // The end of the input wakes the client without output too, so that it can find `end_of_file`
    // true.
    if (m_output.buffer_not_empty() || input_ended()) m_client.post();
}

}  // namespace velmora::net
