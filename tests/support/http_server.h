#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test {

/// How a `http_server` misbehaves.
struct http_habits {
    bool ranges = true;                          ///< Whether it serves a file from the middle.
    bool states_length = true;                   ///< Whether it sends Content-Length, or answers as HTTP/1.0.
    bool loops = false;                          ///< Whether it sends every request back to its own URL.
    std::size_t fail_after = std::string::npos;  ///< The bytes of a response, header included, after which it fails,
    bool stalls = false;                         ///< by falling silent or else by hanging up.
    std::chrono::milliseconds pace{0};           ///< When set, the body goes a few bytes at a time, at this interval,
    std::size_t paced_bytes = 1;                 ///< and this many at each.
    bool floods = false;                         ///< Whether it answers with a body that never ends.
    const std::atomic<bool>* answers = nullptr;  ///< When given, nothing is sent before it is true (and notified).
    std::chrono::milliseconds delay{0};          ///< How long it takes to answer each request.
};

/// Serves a folder's files on a free port of the loopback interface.
class http_server {
public:
    explicit http_server(std::filesystem::path folder, http_habits habits = {});
    ~http_server();

    /// "http://127.0.0.1:PORT/" and the path.
    std::string url_of(const std::string& path) const;
    bool has_had_clients() const { return m_has_had_clients; }

private:
    void accept_clients();
    void serve(int client) const;
    std::string response_to(const std::string& request) const;

    const std::filesystem::path m_folder;
    const http_habits m_habits;
    int m_socket;
    int m_port = 0;
    std::atomic<bool> m_has_had_clients = false;
    std::vector<int> m_clients;
    std::vector<std::thread> m_servers;
    std::thread m_acceptor;
};

}  // namespace velmora::test
