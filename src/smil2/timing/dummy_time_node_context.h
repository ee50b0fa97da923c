#pragma once

#include "smil2/timing/time_node_context.h"

namespace velmora::smil2 {

/// A context that presents nothing, and to which all media last one second.
class dummy_time_node_context : public time_node_context {
public:
    void document_loaded(lib::document*) override {}
    void document_started() override {}
    void document_stopped() override {}
    void node_started(const lib::node_interface*) override {}
    void node_stopped(const lib::node_interface*) override {}
    void node_focussed(const lib::node_interface*) override {}
    lib::timer::time_type elapsed() const override { return 0; }
    lib::timer_control* get_timer() override { return nullptr; }
    void show_link(const lib::node_interface*, const net::url&, src_playstate, dst_playstate, const char*) override {}
    animation_engine* get_animation_engine() override { return nullptr; }
    bool wait_for_eom() const override { return false; }
    void set_wait_for_eom(bool) override {}
    common::playable* create_playable(const lib::node_interface*) override { return nullptr; }
    void start_playable(const lib::node_interface*, double, const lib::transition_info*) override {}
    void stop_playable(const lib::node_interface*) override {}
    void pause_playable(const lib::node_interface*, common::pause_display) override {}
    void resume_playable(const lib::node_interface*) override {}
    void seek_playable(const lib::node_interface*, double) override {}
    void wantclicks_playable(const lib::node_interface*, bool) override {}
    void start_transition(const lib::node_interface*, const lib::transition_info*, bool) override {}
    common::duration get_dur(const lib::node_interface*) override { return {true, 1.0}; }
    void started_playback() override {}
    void done_playback() override {}
};

}  // namespace velmora::smil2
