#pragma once

#include "velmora/common/playable.h"
#include "velmora/smil2/smiltext_engine.h"

#include <atomic>

namespace velmora::gui::none {

/// Times a `smilText` element as a drawing renderer would, by its engine, and shows nothing: it ends when the engine
/// has made the last of its runs.
class none_smiltext_playable : public common::playable_imp, public smil2::smiltext_notification {
public:
    none_smiltext_playable(common::playable_notification* context, cookie_type cookie, const lib::node_interface* node,
                           lib::event_processor* evp);

    void start(double t) override;
    void stop() override;
    void seek(double t) override { m_engine.seek(t); }

    void smiltext_changed() override;
    void marker_seen(const char* name) override;

private:
    std::atomic<bool> m_ended = false;  ///< Its end has been reported.
    smil2::smiltext_engine m_engine;    ///< Last, as it calls back for as long as it lives.
};

}  // namespace velmora::gui::none
