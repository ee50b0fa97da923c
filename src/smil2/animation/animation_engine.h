#pragma once

#include "velmora/lib/event_processor.h"
#include "velmora/lib/locks.h"
#include "velmora/lib/pending_call.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace velmora::common {
class animation_destination;
class animation_notification;
class layout_manager;
}  // namespace velmora::common

namespace velmora::smil2 {

class animate_node;

/// Applies the running animations of a presentation to their regions, on a tick that runs only while they do.
///
/// Any thread. Regions are written under the engine's lock; their surfaces are told after it.
class animation_engine {
public:
    static constexpr lib::timer::time_type tick_ms = 50;

    /// Both stay the caller's. `layout` must outlive the engine.
    animation_engine(lib::event_processor* evp, common::layout_manager* layout);
    /// Waits for a tick that is under way.
    ~animation_engine();

    /// Puts `a` on top of the other animations of its attribute. One that can change nothing is ignored.
    void started(animate_node* a);
    /// The last animation of an attribute to stop gives it the document's value back.
    void stopped(animate_node* a);
    /// Stops every animation.
    void reset();

private:
    /// The running animations of one attribute, in the order in which they started. Never empty.
    using sandwich = std::vector<const animate_node*>;

    struct attribute {
        std::string name;
        sandwich animations;
    };

    struct target {
        common::animation_destination* destination = nullptr;
        common::animation_notification* notification = nullptr;
        /// In the order of the names, which decides between "left", "position" and "top".
        std::vector<attribute> attributes;
    };

    /// One attribute as a tick composes it, with the animations that it reads first at hand.
    struct step {
        common::animation_destination* destination = nullptr;
        /// The first animation to have started: it reads and writes the value, and is often the only one.
        const animate_node* bottom = nullptr;
        /// All of them, in `m_targets`, when there are more than one.
        const sandwich* animations = nullptr;
    };

    common::animation_notification* remove(const animate_node& a);
    void make_plan() VELMORA_REQUIRES(m_lock);
    void schedule_update();
    void update_callback();

    lib::event_processor* const m_event_processor;
    common::layout_manager* const m_layout;
    lib::critical_section m_lock;
    /// The regions with a running animation, side by side for the tick to walk. Several elements may stand for one.
    std::vector<target> m_targets VELMORA_GUARDED_BY(m_lock);
    /// Where each region stands in `m_targets`.
    std::unordered_map<common::animation_destination*, std::size_t> m_places VELMORA_GUARDED_BY(m_lock);
    /// What a tick walks, made again from `m_targets` at the first tick after they change.
    std::vector<step> m_plan VELMORA_GUARDED_BY(m_lock);
    std::vector<common::animation_notification*> m_notifications VELMORA_GUARDED_BY(m_lock);
    bool m_plan_stale VELMORA_GUARDED_BY(m_lock) = true;
    lib::pending_call m_update;
};

}  // namespace velmora::smil2
