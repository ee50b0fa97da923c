/*
 * Runs a small file server whose faults can be chosen. One thread accepts connections and starts
 * another for each client, which reads a single request, builds the whole response in memory, and
 * then sends it as the habits say: cut short, slowly, late or not at all until a flag is set.
 * Client sockets stay open until the destructor, which ends the threads in a fixed order.
 */
#include "support/http_server.h"

#include "support/files.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <string_view>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace velmora::test {
namespace {

// Reads byte by byte to stop right after the blank line that ends the header; if the client hangs
// up earlier, the result is what has come so far.
std::string read_request(int client) {
    std::string request;
    char byte = 0;
    while (!request.ends_with("\r\n\r\n") && recv(client, &byte, 1, 0) == 1) request += byte;
    return request;
}

void send_all(int client, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error result, where SIGPIPE
        // would end the test process. A send may also take only part of the bytes, hence the loop.
        const auto sent = send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        bytes.remove_prefix(sent);
    }
}

/// Sends the header at once, and then `bytes` at each `pace`, until the client hangs up.
void trickle(int client, std::string_view response, std::chrono::milliseconds pace, std::size_t bytes) {
    const std::size_t body = std::min(response.find("\r\n\r\n") + 4, response.size());
    send_all(client, response.substr(0, body));
    for (std::size_t sent = body; sent < response.size(); sent += bytes) {
        std::this_thread::sleep_for(pace);
        const std::string_view part = response.substr(sent, bytes);
        if (send(client, part.data(), part.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(part.size())) return;
    }
}

/// Sends bytes without end, until the client hangs up.
void flood(int client) {
    send_all(client, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    const std::string block(64 * 1024, 'x');
    while (send(client, block.data(), block.size(), MSG_NOSIGNAL) > 0) continue;
}

/// What follows `key`, up to the first of `ends`.
std::string field(const std::string& request, std::string_view key, const char* ends) {
    // With the key "GET /" and the ends " ?", the request "GET /a.mp4?x HTTP/1.1" gives "a.mp4".
    // Without any end character, the rest of the request is returned.
    const auto found = request.find(key);
    if (found == std::string::npos) return {};
    const auto begin = found + key.size();
    return request.substr(begin, request.find_first_of(ends, begin) - begin);
}

}  // namespace

http_server::http_server(std::filesystem::path folder, http_habits habits)
    : m_folder(std::move(folder)), m_habits(habits), m_socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    // The address has port 0, so the system picks a free port, and getsockname writes it back into
    // `address`.
    if (bind(m_socket, generic, size) != 0 || listen(m_socket, 16) != 0 || getsockname(m_socket, generic, &size) != 0)
        throw std::system_error(errno, std::generic_category(), "http_server");
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { accept_clients(); });
}

http_server::~http_server() {
    // Shutting the listening socket down wakes accept4. Once the acceptor is joined, the lists of
    // clients and threads no longer change and can be walked without a lock. The clients are then
    // shut down to wake threads blocked on them, and closed only after the joins, so that no
    // thread uses a descriptor number that has been given out again.
    shutdown(m_socket, SHUT_RDWR);
    m_acceptor.join();
    for (const int client : m_clients) shutdown(client, SHUT_RDWR);
    for (std::thread& server : m_servers) server.join();
    for (const int client : m_clients) close(client);
    close(m_socket);
}

std::string http_server::url_of(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

void http_server::accept_clients() {
    for (int client = 0; (client = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        m_clients.push_back(client);
        m_has_had_clients = true;
        m_servers.emplace_back([this, client] { serve(client); });
    }
}

void http_server::serve(int client) const {
    const std::string request = read_request(client);
    if (m_habits.floods) return flood(client);
    const std::string response = response_to(request);
    // The flag must become true, with a notification, before the server is destroyed, because
    // shutting the socket down does not end this wait and the destructor joins this thread.
    if (m_habits.answers) m_habits.answers->wait(false);
    std::this_thread::sleep_for(m_habits.delay);  // a server that is slow on purpose
    const std::string_view sent = std::string_view(response).substr(0, m_habits.fail_after);
    if (m_habits.pace > std::chrono::milliseconds(0))
        trickle(client, sent, m_habits.pace, m_habits.paced_bytes);
    else
        send_all(client, sent);
    // Only a response that was really cut short can stall: with `stalls`, 500 bytes and
    // `fail_after` 100, the connection stays open and silent. Otherwise the client sees the end of
    // the stream.
    if (!m_habits.stalls || response.size() <= m_habits.fail_after) shutdown(client, SHUT_WR);
}

std::string http_server::response_to(const std::string& request) const {
    if (m_habits.loops)
        return "HTTP/1.1 302 Found\r\nLocation: /" + field(request, "GET /", " ") + "\r\nContent-Length: 0\r\n\r\n";
    // Stops at the "?", so URLs that differ only in their query name the same file.
    const std::filesystem::path file = m_folder / field(request, "GET /", " ?");
    if (!std::filesystem::is_regular_file(file)) return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";

    const std::string bytes = read_file(file);
    // An empty `from` means the whole file. An empty file is always sent whole, as it has no last
    // byte for Content-Range to name.
    const std::string from = m_habits.ranges && !bytes.empty() ? field(request, "Range: bytes=", "-") : "";
    // For 1000 bytes and "Range: bytes=200-", the answer states "bytes 200-999/1000" and a length
    // of 800. The limit keeps `substr` from throwing when the start lies past the end.
    const std::size_t first = from.empty() ? 0 : std::min<std::size_t>(std::stoull(from), bytes.size());
    const std::string status = from.empty() ? "200 OK"
                                            : "206 Partial Content\r\nContent-Range: bytes " + from + "-" +
                                                  std::to_string(bytes.size() - 1) + "/" + std::to_string(bytes.size());
    // An answer of HTTP/1.0 ends with its connection, without saying so.
    if (!m_habits.states_length) return "HTTP/1.0 " + status + "\r\n\r\n" + bytes.substr(first);
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(bytes.size() - first) +
           "\r\nConnection: close\r\n\r\n" + bytes.substr(first);
}

}  // namespace velmora::test
