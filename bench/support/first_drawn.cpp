/*
 * Records when numbered items start and when their colour first shows at a probe pixel, and
 * derives the delay between the two. Node callbacks note the starts and the end, drawing notes the
 * first sight, and one lock guards the times and flags they share.
 */
#include "bench/support/first_drawn.h"

#include "toolkit/image.h"
#include "velmora/lib/node.h"

#include <algorithm>
#include <utility>

namespace velmora::bench {

first_drawn_watch::first_drawn_watch(int count, std::string tag, lib::point probe, item_of items, std::string ender)
    : VelmoraView({}), m_tag(std::move(tag)), m_probe(probe), m_items(std::move(items)), m_ender(std::move(ender)),
      m_begun(count), m_shown(count), m_shown_early(count) {}

bool first_drawn_watch::has_ended() const {
    const lib::scoped_lock lock(m_lock);
    return m_ended;
}

double first_drawn_watch::greatest_lateness(double unseen_ms) const {
    const lib::scoped_lock lock(m_lock);
    double greatest = 0;
    for (std::size_t n = 0; n < m_begun.size(); ++n) {
        // An item that did not start or was not seen counts as unseen_ms late, so it can't pass as
        // punctual.
        const double late = m_begun[n] && m_shown[n]
                                ? std::chrono::duration<double, std::milli>(*m_shown[n] - *m_begun[n]).count()
                                : unseen_ms;
        greatest = std::max(greatest, late);
    }
    return greatest;
}

int first_drawn_watch::shown_early() const {
    const lib::scoped_lock lock(m_lock);
    return static_cast<int>(std::ranges::count(m_shown_early, true));
}

void first_drawn_watch::drawRect(const lib::rect& dirty) {
    VelmoraView::drawRect(dirty);
    const toolkit::image probe = getOnScreenImageForRect({m_probe, {1, 1}});
    const std::optional<int> item = m_items(probe.row(0)[0]);
    if (!item) return;
    const lib::scoped_lock lock(m_lock);
    // A draw before the start marks the item as early but sets no time; its lateness then runs to
    // the first matching draw after the start.
    if (!m_begun[*item]) m_shown_early[*item] = true;
    if (m_begun[*item] && !m_shown[*item]) m_shown[*item] = clock::now();
}

void first_drawn_watch::node_started(const lib::node_interface* n) {
    const char* id = n->get_attribute("id");
    if (n->get_local_name() != m_tag || !id) return;
    const lib::scoped_lock lock(m_lock);
    // The first character of the id is skipped, so p7 gives index 7; the number must stay below
    // the count given to the constructor.
    m_begun[std::stoi(id + 1)] = clock::now();
}

void first_drawn_watch::node_stopped(const lib::node_interface* n) {
    if (m_ender.empty() || n->get_local_name() != m_ender) return;
    const lib::scoped_lock lock(m_lock);
    m_ended = true;
}

}  // namespace velmora::bench
