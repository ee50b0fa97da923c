#pragma once

#include "velmora/common/player.h"
#include "velmora/lib/locks.h"

#include <chrono>
#include <optional>
#include <string>

namespace velmora::host {

/// Counts real time from the document's first start and, if asked to, writes what happens to standard output. Any
/// thread.
class timeline final : public common::player_feedback {
public:
    explicit timeline(bool trace) : m_trace(trace) {}

    /// 0 before the start.
    std::chrono::milliseconds elapsed() const;
    /// Writes the last line.
    void finish();

    void document_loaded(lib::document*) override {}
    void document_started() override;
    void document_stopped() override;
    void node_started(const lib::node_interface* n) override { record("start", *n); }
    void node_stopped(const lib::node_interface* n) override { record("stop", *n); }
    void node_focussed(const lib::node_interface*) override {}

private:
    using clock = std::chrono::steady_clock;

    void record(const char* verb, const lib::node_interface& n);
    void write(const std::string& text) const;

    const bool m_trace;
    mutable lib::critical_section m_lock;
    std::optional<clock::time_point> m_origin VELMORA_GUARDED_BY(m_lock);
    std::chrono::milliseconds m_last_event{};  ///< Only the player's callbacks write it, and they come one at a time.
};

}  // namespace velmora::host
