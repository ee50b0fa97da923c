/*
 * Turns nodes into text, either as short labels for messages or as markup. The markup functions
 * feed the steps of `walk` to an output visitor that writes to a stream, and the string versions
 * collect that stream.
 */
#include "velmora/lib/node_impl.h"

#include "lib/output_visitor.h"
#include "velmora/net/url.h"

#include <sstream>

// How nodes describe themselves, in messages and as XML.

namespace velmora::lib {
namespace {

std::string attribute_text(const std::string& name, const std::string& value) {
    return ' ' + name + "=\"" + value + '"';
}

std::string path_component(const node& n) {
    const char* id = n.get_attribute("id");
    return id ? n.get_local_name() + ':' + id : n.get_local_name();
}

template <class Visitor>
void visit(const node_impl* root, Visitor visitor) {
    for (const auto step : walk(root)) visitor(step);
}

}  // namespace

// Shows the node and at most two ancestors; "priorityClass" and "switch" elements are left out and
// don't use up the two. An img with id x inside body, par and switch gives "body/par/img:x".
std::string node_impl::get_path_display_desc() const {
    std::string path = path_component(*this);
    int ancestors_wanted = 2;
    for (const node_impl* n = up(); n && ancestors_wanted > 0; n = n->up()) {
        if (n->get_local_name() == "priorityClass" || n->get_local_name() == "switch") continue;
        path = path_component(*n) + '/' + path;
        --ancestors_wanted;
    }
    return path;
}

// Attributes that the node lacks are left out, so a bare element gives just its name in angle
// brackets.
std::string node_impl::get_sig() const {
    std::string sig = '<' + get_local_name();
    for (const char* name : {"id", "_debug"})
        if (const char* value = get_attribute(name)) sig += attribute_text(name, value);
    return sig + '>';
}

void node_impl::dump(std::ostream& os) const {
    visit(this, output_visitor<node_impl>(os));
}

xml_string node_impl::to_string() const {
    std::ostringstream os;
    dump(os);
    return os.str();
}

xml_string node_impl::to_trimmed_string() const {
    std::ostringstream os;
    visit(this, trimmed_output_visitor<node_impl>(os));
    return os.str();
}

std::ostream& operator<<(std::ostream& os, const node_impl& n) {
    os << "node(" << static_cast<const void*>(&n) << ", \"" << n.get_qname().second << '"';
    // The url is the resolved "src", and is omitted when its text is empty.
    if (const std::string src = repr(n.get_url("src")); !src.empty()) os << ',' << attribute_text("url", src);
    return os << ')';
}

}  // namespace velmora::lib
