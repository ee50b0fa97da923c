#pragma once

#include "velmora/lib/event_processor.h"

namespace velmora::lib {
class transition_info;
}

namespace velmora::smil2 {

/// Turns a transition into a change of volume, for audio playables.
class abstract_audio_transition_engine {
public:
    virtual ~abstract_audio_transition_engine() = default;

    /// Begins the transition now, by the timer of `evp`, which must outlive the engine.
    virtual void init(const lib::event_processor* evp, bool is_outtrans, const lib::transition_info* info) = 0;
    /// The level at which to play now; `level` itself once the transition is done, in either direction.
    virtual double get_volume(double level) = 0;
    /// `now` is in milliseconds, by the same timer.
    virtual bool is_done(int now) = 0;
};

/// A linear ramp. It has no lock.
class audio_transition_engine : public virtual abstract_audio_transition_engine {
public:
    void init(const lib::event_processor* evp, bool is_outtrans, const lib::transition_info* info) override;
    double get_volume(double level) override;
    bool is_done(int now) override;

private:
    int current_time() const;

    int m_begin_time = 0;
    int m_dur = 0;
    double m_start_progress = 0;
    double m_end_progress = 1;
    bool m_outtrans = false;
    const lib::event_processor* m_event_processor = nullptr;
};

}  // namespace velmora::smil2
