#pragma once

#include "support/program.h"

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::test {

/// GStreamer's RTSP server on a free port of the loopback interface, in a process of its own. A test that uses it says
/// add_dependencies(<name>_test rtsp_server).
class rtsp_server {
public:
    /// Sends `file` through `pipeline`, whose payloaders are named pay0, pay1 and so on. tests/net/rtsp/server has the
    /// options.
    rtsp_server(const std::filesystem::path& file, const std::string& pipeline, std::vector<std::string> options = {});

    /// Pipelines for MP4 files.
    static constexpr const char* h264 = "qtdemux ! rtph264pay name=pay0";
    static constexpr const char* h264_aac =
        "qtdemux name=d d.video_0 ! queue ! rtph264pay name=pay0 pt=96 d.audio_0 ! queue ! rtpmp4gpay name=pay1 pt=97";

    /// "rtsp://127.0.0.1:PORT/" and the path; only "media" exists.
    std::string url_of(const std::string& path = "media") const { return "rtsp://127.0.0.1:" + m_port + '/' + path; }
    /// A line for each request so far: its method, and those of its range, transport and user agent that it has.
    std::string requests() const { return m_program.out().substr(m_port.size() + 1); }

    void kill(int signal = SIGKILL) const { m_program.kill(signal); }

private:
    program m_program;
    std::string m_port;
};

}  // namespace velmora::test
