#pragma once

#include "velmora/lib/api.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::net {

/// The name of a document, a media item or a link target: an absolute or a relative URL, taken apart.
class VELMORA_API url {
public:
    url() = default;
    /// No text is refused: what fits no other form is a relative URL. A path such as "/a/b" names a local file, with
    /// any "?" and "#" as part of the name, until it is joined to a base on another host.
    explicit url(const std::string& spec);
    /// These take the parts as they are, undecoded. The URL is absolute when it has a protocol.
    url(const std::string& protocol, const std::string& host, const std::string& path);
    url(const std::string& protocol, const std::string& host, int port, const std::string& path);
    url(const std::string& protocol, const std::string& host, int port, const std::string& path,
        const std::string& query, const std::string& fragment);

    /// A `file` URL for an absolute name, a relative URL for any other. In a relative name "#" begins a fragment,
    /// unless `handle_frag` is set.
    static url from_filename(const char* filename, bool handle_frag = false);
    static url from_filename(const std::string& filename, bool handle_frag = false);

    bool is_absolute() const { return !m_protocol.empty(); }
    const std::string& get_protocol() const { return m_protocol; }
    /// Without any "user:password@". An IPv6 address keeps its brackets.
    const std::string& get_host() const { return m_host; }
    /// 0 when there is none. Parsing fills in the default ports of http and ftp.
    std::uint16_t get_port() const { return m_port; }
    /// The path, the query and the fragment come with their percent escapes decoded.
    const std::string& get_path() const { return m_path.decoded; }
    const std::string& get_query() const { return m_query.decoded; }
    const std::string& get_fragment() const { return m_fragment.decoded; }

    /// The text for use outside the program: plain for a local file, escaped otherwise. It includes any password, so
    /// log lines use `repr`.
    std::string get_url() const;
    /// The name of the local file.
    std::string get_file() const;
    /// True for `file` URLs of this machine and for relative URLs.
    bool is_local_file() const;
    /// True for a local file unless its name holds a decoded "%00", where the system would end it and open another, or
    /// it is barred.
    bool is_openable_file() const;
    /// True for a local file that a document from elsewhere names: as in a browser, it is not opened.
    bool is_barred_file() const { return m_named_remotely && is_local_file(); }
    /// This URL as the document at `document` names it; see `is_barred_file`.
    url named_by(const url& document) const;
    /// Whether the two differ at most in their fragments.
    bool same_document(const url& other) const;
    /// This URL without its fragment.
    url get_document() const;
    /// This URL with `fragment`, which may hold escapes, in place of its own.
    url add_fragment(std::string fragment) const;
    /// The folder that holds what this URL names.
    url get_base() const;
    /// What this URL names when it is written in the document at `base`. "." and ".." stay in the path.
    url join_to_base(const url& base) const;
    /// The MIME type that the path's extension suggests, or an empty string.
    std::string guesstype() const;

    /// Whether the local file exists and, if so, its absolute URL. A relative URL is looked for in the data-file
    /// directory and then in the usual places.
    std::pair<bool, url> get_local_datafile() const;
    /// Not to be called while another thread looks for a data file.
    static void set_datafile_directory(std::string dir);

private:
    /// A path, query or fragment.
    struct component {
        std::string decoded;
        std::string spelled;  ///< Still holds the escapes that a server tells from the plain character, such as "%26".
    };

    enum class audience { log, file_system, network };

    friend std::string repr(const url& u);

    static component decode(std::string_view text);

    void set_from_authority(std::string_view text);
    void set_from_localhost(std::string_view text);
    void set_from_scheme(std::string_view text);
    void set_from_absolute_path(std::string_view text);
    void set_parts(std::string_view text);
    void set_host_and_port(std::string_view text);
    std::string_view take_protocol(std::string_view text);

    std::string print(audience reader) const;
    std::string print_origin(audience reader) const;

    std::string m_protocol;
    std::string m_userinfo;  ///< "user" or "user:password", as written.
    std::string m_host;
    std::uint16_t m_port = 0;
    component m_path;
    component m_query;
    component m_fragment;
    bool m_bare_path = false;        ///< Written as "/a/b": the protocol and the host are only assumed.
    bool m_port_is_assumed = false;  ///< The protocol's default, which the URL does not name.
    bool m_named_remotely = false;   ///< By a document that is not a local file.
};

/// The URL for log lines: without escapes, and with any password masked.
VELMORA_API std::string repr(const url& u);

}  // namespace velmora::net

using velmora::net::repr;
