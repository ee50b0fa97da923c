// A complete native plug-in: it plays `<ref type="application/x-sample"/>` as a medium that lasts 300 ms.

#include "velmora/common/factories.h"
#include "velmora/common/playable.h"
#include "velmora/common/plugin_engine.h"
#include "velmora/lib/node.h"
#include "velmora/lib/pending_call.h"
#include "velmora/lib/strings.h"

namespace {

using namespace velmora;

// Plays nothing, but keeps the timing of a medium: `start` reports the beginning at once and
// leaves a call pending that reports the end. The start offset and seeking have no effect.
class sample_playable final : public common::playable_imp {
public:
    using playable_imp::playable_imp;

    void start(double) override {
        m_context->started(m_cookie);
        // `m_end` holds on to the posted call so that `stop` can withdraw it; the call uses
        // `this`.
        m_end.post(*m_event_processor, length_ms, lib::ep_med, [this] { m_context->stopped(m_cookie); });
    }
    // After this the pending end is not reported any more.
    void stop() override { m_end.cancel(); }
    void seek(double) override {}
    // Uses the same constant as the timer, in seconds, so the announced 0.3 agrees with when the
    // end is reported.
    common::duration get_dur() override { return {true, length_ms / 1000.0}; }

private:
    static constexpr int length_ms = 300;

    lib::pending_call m_end;
};

class sample_factory final : public common::playable_factory {
public:
    common::playable* new_playable(common::playable_notification* context, common::playable::cookie_type cookie,
                                   const lib::node* node, lib::event_processor* evp) override {
        // Null declines the node. The sample takes one exact type and no other.
        if (lib::view_of(node->get_attribute("type")) != "application/x-sample") return nullptr;
        // The new object passes to the caller.
        return new sample_playable(context, cookie, node, evp);
    }
    common::playable* new_aux_audio_playable(common::playable_notification*, common::playable::cookie_type,
                                             const lib::node*, lib::event_processor*, net::audio_datasource*) override {
        return nullptr;
    }
};

// Counts the calls of `initialize` that passed the version check.
int initializations = 0;

}  // namespace

extern "C" {

// Pairs a name with the address of the counter, which lets the host look it up through
// `get_extra_data` and read it without linking to the plug-in.
VELMORA_API common::plugin_extra_data plugin_extra_data{"sample_initializations", &initializations};

// Runs once for each player. With another API version it returns before it touches `factory` or
// the counter, so the plug-in stays without effect.
VELMORA_API void initialize(int api_version, common::factories* factory, common::gui_player*) {
    if (api_version != common::plugin_api_version) return;
    ++initializations;
    // Every call adds a new factory, so each player's registry gets one of its own.
    if (common::global_playable_factory* registry = factory->get_playable_factory())
        registry->add_factory(new sample_factory);
}
}
