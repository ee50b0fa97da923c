#pragma once

#include "velmora/common/player.h"
#include "velmora/gui/cocoa/velmora_view.h"
#include "velmora/lib/geometry.h"
#include "velmora/lib/locks.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::bench {

/// A view that notes when each of some numbered items began, and when it was first drawn, as told by the colour of one
/// pixel. Item `n` is an element `TAG` whose id is a letter followed by `n`.
class first_drawn_watch : public gui::cocoa::VelmoraView, public common::player_feedback {
public:
    using clock = std::chrono::steady_clock;
    /// The item that a pixel of its colour shows, or none.
    using item_of = std::function<std::optional<int>(std::uint32_t pixel)>;

    /// `ender`, if not empty, is the tag of the container whose end ends the watch.
    first_drawn_watch(int count, std::string tag, lib::point probe, item_of items, std::string ender = {});

    bool has_ended() const;
    /// The latest that an item was drawn after its begin, in ms; one never drawn counts as `unseen_ms`.
    double greatest_lateness(double unseen_ms) const;
    /// The items of which the pixel showed the colour before they began.
    int shown_early() const;

protected:
    void drawRect(const lib::rect& dirty) override;

private:
    void document_loaded(lib::document*) override {}
    void document_started() override {}
    void document_stopped() override {}
    void node_started(const lib::node_interface* n) override;
    void node_stopped(const lib::node_interface* n) override;
    void node_focussed(const lib::node_interface*) override {}

    const std::string m_tag;
    const lib::point m_probe;
    const item_of m_items;
    const std::string m_ender;

    mutable lib::critical_section m_lock;
    std::vector<std::optional<clock::time_point>> m_begun VELMORA_GUARDED_BY(m_lock);
    std::vector<std::optional<clock::time_point>> m_shown VELMORA_GUARDED_BY(m_lock);
    std::vector<bool> m_shown_early VELMORA_GUARDED_BY(m_lock);
    bool m_ended VELMORA_GUARDED_BY(m_lock) = false;
};

}  // namespace velmora::bench
