/*
 * Starts the server program on a media file and learns its port from the first thing it prints.
 */
#include "support/rtsp_server.h"

#include "support/eventually.h"

#include <stdexcept>

namespace velmora::test {
namespace {

std::vector<std::string> command(const std::filesystem::path& file, const std::string& pipeline,
                                 std::vector<std::string> options) {
    options.insert(options.begin(), build_dir() / "tests/rtsp_server");
    options.push_back("( filesrc location=\"" + file.string() + "\" ! " + pipeline + " )");
    return options;
}

}  // namespace

rtsp_server::rtsp_server(const std::filesystem::path& file, const std::string& pipeline,
                         std::vector<std::string> options)
    : m_program(command(file, pipeline, std::move(options)),
                {"GST_REGISTRY=" + (build_dir() / "tests/gstreamer_registry").string()}) {
    // The newline shows that the port has been written whole. If the wait fails, the throw
    // destroys m_program, which kills the child.
    if (!eventually([&] { return m_program.out().ends_with('\n'); }))
        throw std::runtime_error("the RTSP server does not start: " + m_program.err());
    m_port = m_program.out();
    // Drops the newline; requests() skips the port's length plus one for it.
    m_port.pop_back();
}

}  // namespace velmora::test
