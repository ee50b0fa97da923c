#pragma once

#include "velmora/common/playable.h"
#include "velmora/lib/api.h"
#include "velmora/lib/growing_list.h"

#include <atomic>
#include <memory>

namespace velmora::common {

/// The registry that `get_global_playable_factory` makes, or one of a host's own. It asks its own factories first,
/// then those of the process-wide registry, and last the null GUI, so every node gets a playable.
///
/// A registry that is given factories while no record or registry holds it, and that nobody asks, warns once that no
/// player hears them: when a held registry is asked, or when it is deleted. Any thread may ask it while another adds
/// to it.
class VELMORA_API global_playable_factory_impl : public global_playable_factory {
public:
    global_playable_factory_impl();
    ~global_playable_factory_impl() override;

    /// Refuses, with a logged error, a registry that asks this one, directly or through others: `rf` then stays the
    /// caller's. The process-wide registry may be added to another, which then does not own it.
    void add_factory(playable_factory* rf) override;
    playable* new_playable(playable_notification* context, playable::cookie_type cookie,
                           const lib::node_interface* node, lib::event_processor* evp) override;
    playable* new_aux_audio_playable(playable_notification* context, playable::cookie_type cookie,
                                     const lib::node_interface* node, lib::event_processor* evp,
                                     net::audio_datasource* src) override;

    /// Whether asking this registry may ask `factory`, or is asking `factory` itself.
    bool asks(const playable_factory* factory) const;
    /// Tells it that a record or another registry holds it, and asks it from now on.
    void note_held();

private:
    /// Whether a player may hear the factories added to it.
    enum class hearing { unheard, unheard_with_factories, heard };

    /// Whoever asks it hears it; a held one that is asked warns about those that nobody hears.
    void note_asked();
    /// Leaves it heard, or warned about. Whether it had factories that nobody heard.
    bool settle();
    /// The first that one of the factories added so far makes, or null.
    template <class Make>
    playable* first_listed(Make make) const;
    template <class Make>
    playable* first_made(Make make);

    /// Deletes what was added, but the process-wide registry.
    struct deleter {
        void operator()(playable_factory* added) const;
    };

    const std::unique_ptr<playable_factory> m_default_factory;
    lib::growing_list<std::unique_ptr<playable_factory, deleter>> m_factories;
    std::atomic<bool> m_held = false;
    std::atomic<hearing> m_hearing = hearing::unheard;
};

}  // namespace velmora::common
