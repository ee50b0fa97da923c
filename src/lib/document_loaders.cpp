#include "velmora/lib/document.h"

#include "velmora/common/factories.h"
#include "velmora/lib/c_handle.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/tree_builder.h"
#include "velmora/net/datasource_reader.h"
#include "velmora/net/read_failure.h"

#include <optional>
#include <stdexcept>

namespace velmora::lib {
namespace {

enum class origin { url, file, string };

/// What a loader's reading and parsing gave.
enum class built { tree, nothing, told };

built outcome_of(bool is_well_formed) {
    return is_well_formed ? built::tree : built::nothing;
}

/// Says why the URL gave no text, if it is known and has not been said.
built tell_read_failure(const net::url& location) {
    const std::optional<net::read_failure> failure = net::take_read_failure(location);
    if (!failure) return built::nothing;
    if (!failure->told) logger::get_logger()->error("%s: %s", repr(location).c_str(), failure->reason.c_str());
    return built::told;
}

/// The document at `location` whose text `build(tree_builder&)` parses, or null. `source` names it in messages.
template <class Build>
document* load(common::factories* factory, origin kind, const std::string& source, const net::url& location,
               Build build) try {
    logger* const log = logger::get_logger();
    node_factory* const nodes = factory->get_node_factory();
    if (!nodes) throw std::runtime_error("no node factory");
    auto doc = std::make_unique<document>();
    tree_builder builder(nodes, doc.get(), source.c_str());
    if (const built outcome = build(builder); outcome != built::tree) {
        if (kind == origin::string || (outcome == built::nothing && !builder.has_logged_error()))
            log->error("%s: Not a valid XML document", source.c_str());
        return nullptr;
    }
    if (const node* root = builder.get_tree(); !root || root->get_local_name() != "smil") {
        if (root && root->get_qname().second == "smil")
            log->error("%s: Not a SMIL document: its root is in the namespace %s, not in one of SMIL's", source.c_str(),
                       root->get_namespace().c_str());
        else
            log->error("%s: Not a SMIL document", source.c_str());
        if (root && kind == origin::url)
            log->trace("expected: `%s', got: `%s'.", "smil", root->get_local_name().c_str());
        return nullptr;
    }
    doc->set_root(builder.detach());
    doc->set_src_url(location);
    return doc.release();
} catch (const std::exception& e) {
    logger::get_logger()->error("%s: Cannot load document: %s", source.c_str(), e.what());
    return nullptr;
}

}  // namespace

document* document::create_from_url(common::factories* factory, const net::url& u) {
    return load(factory, origin::url, repr(u), u, [&](tree_builder& builder) {
        char* data = nullptr;
        unsigned long length = 0;
        if (!net::read_data_from_url(u, factory->get_datasource_factory(), &data, &length)) return tell_read_failure(u);
        const malloc_ptr owner(data);
        return outcome_of(builder.build_tree_from_str(data, data + length));
    });
}

document* document::create_from_file(common::factories* factory, const std::string& filename) {
    return load(factory, origin::file, filename, net::url::from_filename(filename),
                [&](tree_builder& builder) { return outcome_of(builder.build_tree_from_file(filename.c_str())); });
}

document* document::create_from_string(common::factories* factory, const std::string& smil_src,
                                       const std::string& src_id) {
    return load(factory, origin::string, src_id, net::url(),
                [&](tree_builder& builder) { return outcome_of(builder.build_tree_from_str(smil_src)); });
}

}  // namespace velmora::lib
