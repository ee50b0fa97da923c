#pragma once

#include "velmora/common/playable.h"
#include "velmora/lib/locks.h"
#include "velmora/lib/ref_counted.h"

namespace velmora::smil2 {

/// The context of one playable: it passes the playable's reports on to the player until it is cancelled, so that a
/// playable that nobody wants any more is never heard. The player keeps it for as long as anybody holds the playable.
///
/// Any thread.
class report_relay final : public common::playable_notification, public lib::ref_counted_obj {
public:
    using cookie_type = common::playable::cookie_type;

    /// `reports` must outlive the cancellation.
    explicit report_relay(common::playable_notification* reports) : m_reports(reports) {}

    /// From now on passes no report on. Returns when no report is being passed on.
    void cancel();

    void started(cookie_type n, double t = 0) override;
    void stopped(cookie_type n, double t = 0) override;
    void stalled(cookie_type n, double t = 0) override;
    void unstalled(cookie_type n, double t = 0) override;
    void clicked(cookie_type n, double t = 0) override;
    void pointed(cookie_type n, double t = 0) override;
    void transitioned(cookie_type n, double t = 0) override;
    void marker_seen(cookie_type n, const char* name, double t = 0) override;
    void clicked_beside(cookie_type n, double t = 0) override;
    void pointed_beside(cookie_type n, double t = 0) override;

private:
    /// Calls `report` on the player unless this is cancelled.
    template <class... Args>
    void tell(void (common::playable_notification::*report)(Args...), Args... args);

    mutable lib::critical_section m_lock;
    common::playable_notification* m_reports VELMORA_GUARDED_BY(m_lock);  ///< Null once cancelled.
};

}  // namespace velmora::smil2
