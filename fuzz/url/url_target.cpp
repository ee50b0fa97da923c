// The input is a URL and, after a line end, the base that it is joined to.

#include "fuzz/target.h"
#include "net/url_escapes.h"
#include "velmora/net/datasource_factory.h"
#include "velmora/net/url.h"

#include <algorithm>
#include <cassert>

namespace velmora::fuzz {
namespace {

// The calls whose results are dropped only have to return. The assertions say that neither
// removing nor adding a fragment changes which document a URL belongs to.
void use(const net::url& u) {
    const net::url reread(u.get_url());
    repr(u);
    u.get_file();
    u.guesstype();
    u.same_document(u.get_base());
    assert(u.same_document(u.get_document()) && u.get_document().get_fragment().empty());
    assert(u.same_document(u.add_fragment("a%20b")));
    lib::adopt(net::datasource_factory().new_raw_datasource(u));  // without factories it serves only "data:"
}

void check_escapes(const std::string& text) {
    const std::string escaped = net::string2uri(text);
    // Bytes from 0x80 up fail either way: they are negative where char is signed, and above 0x7e
    // where it is not.
    assert(std::ranges::all_of(escaped, [](char c) { return c > ' ' && c < 0x7f; }));
    // The text may have escapes of its own, such as "%41", so both sides are decoded before they
    // are compared.
    assert(net::uri2string(escaped) == net::uri2string(text));
    assert(net::uri2string(net::filepath2urlpath(text, true)) == text);
}

}  // namespace

void run(const std::string& input) {
    const std::size_t line_end = input.find('\n');
    const std::string text = input.substr(0, line_end);
    // A line end that closes the input gives an empty base, not the default one.
    const net::url base(line_end == input.npos ? "http://host/a/b.smil" : input.substr(line_end + 1));

    check_escapes(text);
    for (const net::url& u : {net::url(text), net::url::from_filename(text), net::url::from_filename(text, true)}) {
        use(u);
        const net::url joined = u.join_to_base(base);
        use(joined);
        // Only an absolute base promises an absolute result.
        assert(joined.is_absolute() || !base.is_absolute());
    }
    assert(!text.starts_with('/') || net::url::from_filename(text, true).get_file() == text);
}

}  // namespace velmora::fuzz
