/*
 * Compares, joins and prints URLs. Path, query and fragment each have two forms: a decoded one for
 * files and log lines, and a spelled one that keeps the escapes a server could read differently.
 * Operations that change a part return a changed copy. join_to_base() resolves a relative URL
 * against another; one left relative counts as a local file, which get_local_datafile() seeks in a
 * list of folders shared by the whole process.
 */
#include "velmora/net/url.h"

#include "lib/filesys.h"
#include "net/url_escapes.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/strings.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace velmora::net {

namespace {

constexpr lib::keyword<std::string_view> mime_types[] = {
    {".htm", "text/html"},         {".html", "text/html"},      {".smi", "application/smil"},
    {".smil", "application/smil"}, {".xml", "application/xml"}, {".mp3", "audio/mpeg"},
    {".wav", "audio/wav"},         {".jpg", "image/jpeg"},      {".ink", "image/vnd.velmora-ink"},
    {".png", "image/png"},
};

/// The first is the data-file directory.
std::vector<std::string>& datafile_locations() {
    // The second "." keeps the current directory in the search once set_datafile_directory() has
    // overwritten the first.
    static std::vector<std::string> locations{".", ".", "..", "Extras", "../Extras", "/usr/local/share/velmora"};
    return locations;
}

/// "localhost" and no host at all are the same place.
std::string_view remote_host(const std::string& host) {
    return host == "localhost" ? std::string_view() : host;
}

std::string mask_password(const std::string& userinfo) {
    const std::size_t colon = userinfo.find(':');
    return colon == std::string::npos ? userinfo : userinfo.substr(0, colon) + ":***";
}

std::string join_paths(const std::string& base, const std::string& path, bool base_has_host) {
    if (path.empty()) return base;
    if (path.starts_with('/')) return path;
    std::string folder = lib::filesys::get_base(base);
    std::ranges::replace(folder, '\\', '/');
    // Without this root, a base with a host but no folder would print host and name run together,
    // as "hosta.smil".
    if (folder.empty() && (base_has_host || base.starts_with('/'))) folder = "/";
    return lib::filesys::join(folder, path);
}

}  // namespace

url::url(const std::string& protocol, const std::string& host, const std::string& path)
    : url(protocol, host, 0, path) {}

url::url(const std::string& protocol, const std::string& host, int port, const std::string& path)
    : url(protocol, host, port, path, "", "") {}

url::url(const std::string& protocol, const std::string& host, int port, const std::string& path,
         const std::string& query, const std::string& fragment)
    : m_protocol(protocol), m_host(host), m_port(static_cast<std::uint16_t>(port)) {
    m_path = {path, path};
    m_query = {query, query};
    m_fragment = {fragment, fragment};
}

std::string url::get_url() const {
    if (!is_absolute())
        lib::logger::get_logger()->trace("url::get_url(): URL not absolute: \"%s\"", repr(*this).c_str());
    // A local file is printed decoded, as the file system knows it. Other URLs use the spelled
    // form, so that "%2F" does not reach the server as a plain slash.
    return is_local_file() ? print(audience::file_system) : string2uri(print(audience::network));
}

std::string url::get_file() const {
    return get_query().empty() ? get_path() : get_path() + '?' + get_query();
}

bool url::is_local_file() const {
    return !is_absolute() || (m_protocol == "file" && remote_host(m_host).empty());
}

bool url::is_openable_file() const {
    // A NUL is refused because a C file call would end the name there and open something else.
    return is_local_file() && !is_barred_file() && get_file().find('\0') == std::string::npos;
}

url url::named_by(const url& document) const {
    url result = *this;
    result.m_named_remotely = !document.is_local_file();
    return result;
}

// Fragment and user name do not count. Ports compare as numbers, so an http URL that leaves out
// its port equals one that says 80.
bool url::same_document(const url& other) const {
    return m_protocol == other.m_protocol && remote_host(m_host) == remote_host(other.m_host) &&
           m_port == other.m_port && get_path() == other.get_path() && get_query() == other.get_query();
}

url url::get_document() const {
    return add_fragment("");
}

url url::add_fragment(std::string fragment) const {
    url result = *this;
    result.m_fragment = decode(fragment);
    return result;
}

url url::get_base() const {
    url result = get_document();
    // The forms are cut separately, since an escaped slash is a real slash only in the decoded
    // one.
    result.m_path = {lib::filesys::get_base(m_path.decoded), lib::filesys::get_base(m_path.spelled)};
    result.m_query = {};
    return result;
}

url url::join_to_base(const url& base) const {
    const bool base_has_host = !base.m_host.empty();
    url result = base;
    result.m_bare_path = false;
    if (m_bare_path && base_has_host && !base.is_local_file()) {
        // Text such as "/a?b=1" was parsed as a file, with the "?" left in its path. Under a
        // remote base it means a path on that server, so it is split now, from the spelled form,
        // where an escaped "?" still differs.
        result.set_parts(m_path.spelled);
        // set_parts() has just overwritten the fragment; one added after parsing must win.
        if (!get_fragment().empty()) result.m_fragment = m_fragment;
        return result;
    }
    if (is_absolute()) return *this;

    result.m_path = {join_paths(base.m_path.decoded, m_path.decoded, base_has_host),
                     join_paths(base.m_path.spelled, m_path.spelled, base_has_host)};
    result.m_query = m_query;
    result.m_fragment = m_fragment;
    return result;
}

std::string url::guesstype() const {
    // The last dot of the whole path counts: "a.b/c" is looked up as ".b/c" and gives an empty
    // string.
    const std::size_t dot = get_path().rfind('.');
    if (dot == std::string::npos) return {};
    // An extension is known in lower case and in upper case, but not in a mixture.
    std::string extension = get_path().substr(dot);
    if (std::ranges::none_of(extension, [](char c) { return c >= 'a' && c <= 'z'; }))
        extension = lib::to_lower(extension);
    return std::string(lib::lookup(mime_types, extension).value_or(""));
}

std::pair<bool, url> url::get_local_datafile() const {
    if (!is_local_file()) return {false, *this};
    std::vector<std::string> candidates;
    // An absolute URL names one file, query included. A relative one is tried by its path in each
    // folder, and the first that exists wins.
    if (is_absolute())
        candidates.push_back(get_file());
    else
        for (const std::string& folder : datafile_locations()) candidates.push_back(folder + '/' + get_path());

    // With an error code, a place that cannot be examined counts as absent instead of throwing.
    std::error_code ignored;
    for (const std::string& name : candidates)
        if (std::filesystem::exists(name, ignored))
            return {true, url("file", "", (std::filesystem::current_path(ignored) / name).string())};
    return {false, *this};
}

void url::set_datafile_directory(std::string dir) {
    datafile_locations().front() = std::move(dir);
}

std::string url::print(audience reader) const {
    const auto form = reader == audience::network ? &component::spelled : &component::decoded;
    std::string text = print_origin(reader) + m_path.*form;
    if (!get_query().empty()) text += '?' + m_query.*form;
    if (!get_fragment().empty()) text += '#' + m_fragment.*form;
    return text;
}

std::string url::print_origin(audience reader) const {
    if (!is_absolute()) return {};
    if (m_protocol == "file") return "file://" + std::string(remote_host(m_host));
    // Parsing drops the media type, so "data:text/plain,hi" is printed as "data:,hi".
    if (m_protocol == "data") return "data:,";
    if (m_host.empty()) return m_protocol + ':';

    std::string text = m_protocol + "://";
    if (!m_userinfo.empty()) text += (reader == audience::log ? mask_password(m_userinfo) : m_userinfo) + '@';
    text += m_host;
    // The user is told of the URL as the author wrote it.
    if (m_port != 0 && !(reader == audience::log && m_port_is_assumed)) text += ':' + std::to_string(m_port);
    return text;
}

std::string repr(const url& u) {
    return u.print(url::audience::log);
}

}  // namespace velmora::net
