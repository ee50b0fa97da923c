/*
 * Moves a `smiltext_walk` along with the clock and tells the client when there may be something
 * new to show. `start` fixes the zero of time and makes the first `update`; each update advances
 * the walk and posts the next one on the event processor, until the walk has ended and nothing
 * moves, or `stop` is called. The walk is shared between these updates and the readers of its
 * runs, so both hold the engine's lock. The client is called with the lock released, which lets it
 * lock the engine and read.
 */
#include "velmora/smil2/smiltext_engine.h"

#include "lib/value_parselets.h"
#include "smil2/text/smiltext_attrs.h"
#include "smil2/text/smiltext_walk.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace velmora::smil2 {
namespace {

/// Moving text is redrawn no more often than this.
constexpr int shortest_period = 40;

// In seconds. A value that does not parse gives 0, for which `smiltext_auto_rate` works out no
// rate.
double read_dur(const lib::node& smiltext) {
    lib::clock_value_p dur;
    return lib::parse_prefix(dur, lib::trim(smiltext.get_attribute("dur"))) < 0 ? 0 : dur.m_result / 1000.0;
}

/// How far text of `length` has to move through `room`; below 0 when all of it shows from the start.
std::int64_t travel(const smiltext_params& params, std::int64_t length, std::int64_t room, smiltext_place place) {
    // Text concealed at first comes in from the far edge, just as text placed at the end does.
    if (params.conceals_initial()) place = smiltext_place::end;
    if (place == smiltext_place::center) return params.conceals_final() ? length + room / 2 : length - room / 2;
    // For a length of 300 and a room of 100, text at the start moves 200 until its end shows and
    // 300 until it is gone; from the end it moves 300 and 400.
    const std::int64_t until_gone = place == smiltext_place::end ? length + room : length;
    return params.conceals_final() ? until_gone : until_gone - room;
}

// A crawl moves sideways, so its starting place follows from the alignment and not from
// `textPlace`.
smiltext_place crawl_place(smiltext_align align) {
    if (align == smiltext_align::end || align == smiltext_align::right) return smiltext_place::end;
    return align == smiltext_align::center ? smiltext_place::center : smiltext_place::start;
}

}  // namespace

// `m_rate` and `m_walk` are built from `m_params`, which must therefore stay declared ahead of
// them. The rate is kept apart because `set_rate` may change it later.
smiltext_engine::smiltext_engine(const lib::node_interface* node, lib::event_processor* evp,
                                 smiltext_notification* client, bool word_mode)
    : m_event_processor(evp), m_client(client), m_dur(read_dur(*node)), m_params(read_params(*node)),
      m_rate(m_params.m_rate), m_walk(std::make_unique<smiltext_walk>(*node, m_params.m_mode, word_mode, client)) {}

smiltext_engine::~smiltext_engine() {
    // The posted call uses `this`, so it is closed off before the members go.
    m_update.close();
}

void smiltext_engine::start(double t) {
    {
        const lib::lock_guard guard(*this);
        // As when the element repeats.
        if (std::exchange(m_started, true)) m_walk->restart();
        m_update.cancel();
        // Puts the epoch `t` seconds back: with the clock at 5000 and `t` at 2 it is 3000, and the
        // first update sees 2000 ms gone. The 64-bit sum may go below 0 when `t` exceeds the
        // clock.
        m_epoch = std::int64_t{m_event_processor->get_timer()->elapsed()} - lib::saturate<std::uint32_t>(t * 1000);
    }
    // Outside the guarded block, since `update` takes the lock itself and must call the client
    // without it.
    update();
}

void smiltext_engine::stop() {
    const lib::lock_guard guard(*this);
    // `start` does not clear this, so a later update returns before it touches the walk or the
    // client.
    m_stopped = true;
    m_update.cancel();
    m_walk->abandon();
}

void smiltext_engine::seek(double) {}

smiltext_params smiltext_engine::get_params() const {
    smiltext_params params = m_params;
    params.m_rate = m_rate;
    return params;
}

bool smiltext_engine::is_auto_rate() const {
    return m_params.moves() && m_rate == 0;
}

// Acts only while the rate is 0, and in one atomic step: a rate from the document is not replaced,
// and of several calls the first nonzero one wins.
void smiltext_engine::set_rate(unsigned int rate) {
    int automatic = 0;
    if (m_params.moves()) m_rate.compare_exchange_strong(automatic, lib::saturate<int>(std::int64_t{rate}));
}

void smiltext_engine::lock() {
    m_lock.enter();
    // Written only by the thread that holds the lock: set after entering and cleared before
    // leaving.
    m_is_locked = true;
}

void smiltext_engine::unlock() {
    assert(m_is_locked);
    m_is_locked = false;
    m_lock.leave();
}

// Callers must hold the lock for as long as they use the iterators, because `update` advances the
// walk under the same lock.
smiltext_walk& smiltext_engine::locked_walk() const {
    assert(m_is_locked);
    return *m_walk;
}

smiltext_engine::const_iterator smiltext_engine::begin() const {
    return locked_walk().runs().begin();
}

smiltext_engine::const_iterator smiltext_engine::end() const {
    return locked_walk().runs().end();
}

smiltext_engine::const_iterator smiltext_engine::newbegin() const {
    return locked_walk().first_unread();
}

void smiltext_engine::done() {
    locked_walk().mark_read();
}

bool smiltext_engine::is_changed() const {
    return locked_walk().has_unread();
}

bool smiltext_engine::is_cleared() const {
    // The first unread run is also the first of all when nothing has been read since the runs
    // began. Without the first test, an empty walk would count as cleared too.
    return is_changed() && newbegin() == begin();
}

bool smiltext_engine::is_finished() const {
    return locked_walk().is_finished();
}

void smiltext_engine::update() {
    std::int64_t wait = 0;
    {
        const lib::lock_guard guard(*this);
        if (m_stopped) return;
        const std::int64_t now = m_event_processor->get_timer()->elapsed() - m_epoch;
        // `advance` returns the time at which the walk can go on, or nothing when it has ended. At
        // 2000, a next time of 3500 gives a wait of 1500; nothing gives 0.
        wait = m_walk->advance(is_auto_rate() ? std::nullopt : std::optional(now)).value_or(now) - now;
    }
    if (m_client) m_client->smiltext_changed();
    schedule_update(lib::saturate<int>(wait));
}

/// `wait` is the time until the walk can go on, or 0 when it has ended.
void smiltext_engine::schedule_update(int wait) {
    if (const int rate = m_rate; m_params.moves() && rate >= 0) {
        const int period = rate == 0 ? shortest_period : std::max(1000 / rate, shortest_period);
        lib::logger::get_logger()->debug("delay=%d: next_update_needed=%d", period, wait);
        // Keeps moving text redrawn while the walk waits or after it has ended. A rate of 10 gives
        // a period of 100, so waits of 0 and 250 become 100 and one of 30 stays; a rate of 50
        // would give 20, which is raised to 40.
        if (wait == 0 || wait > period) wait = period;
    }
    const lib::lock_guard guard(*this);
    // `stop` may have come since `update` released the lock, so the flag is tested again before
    // posting.
    if (wait > 0 && !m_stopped) m_update.post(*m_event_processor, wait, lib::ep_med, [this] { update(); });
}

unsigned int smiltext_auto_rate(const smiltext_params& params, smiltext_align align, lib::size text, lib::size area,
                                double dur) {
    if (!params.moves() || !(dur > 0)) return 0;
    const std::int64_t distance = params.m_mode == smiltext_mode::scroll
                                      ? travel(params, text.h, area.h, params.m_place)
                                      : travel(params, text.w, area.w, crawl_place(align));
    // Rounded up so that the text arrives within `dur`: 300 in 8 seconds is 37.5, hence 38. A
    // distance below 0 becomes 0, which leaves the rate automatic.
    return lib::saturate<unsigned int>(std::ceil(static_cast<double>(distance) / dur));
}

}  // namespace velmora::smil2
