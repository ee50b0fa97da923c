#include "velmora/lib/document.h"

#include "velmora/common/factories.h"
#include "velmora/lib/c_handle.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/tree_builder.h"
#include "velmora/net/datasource_reader.h"

#include <stdexcept>

namespace velmora::lib {
namespace {

enum class origin { url, file, string };

/// The document at `location` whose text `build(tree_builder&)` parses, or null. `source` names it in messages.
template <class Build>
document* load(common::factories* factory, origin kind, const std::string& source, const net::url& location,
               Build build) try {
    logger* const log = logger::get_logger();
    node_factory* const nodes = factory->get_node_factory();
    if (!nodes) throw std::runtime_error("no node factory");
    auto doc = std::make_unique<document>();
    tree_builder builder(nodes, doc.get(), source.c_str());
    if (!build(builder)) {
        if (kind == origin::string || !builder.has_logged_error())
            log->error("%s: Not a valid XML document", source.c_str());
        return nullptr;
    }
    if (const node* root = builder.get_tree(); !root || root->get_local_name() != "smil") {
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
        if (!net::read_data_from_url(u, factory->get_datasource_factory(), &data, &length)) return false;
        const malloc_ptr owner(data);
        return builder.build_tree_from_str(data, data + length);
    });
}

document* document::create_from_file(common::factories* factory, const std::string& filename) {
    return load(factory, origin::file, filename, net::url::from_filename(filename),
                [&](tree_builder& builder) { return builder.build_tree_from_file(filename.c_str()); });
}

document* document::create_from_string(common::factories* factory, const std::string& smil_src,
                                       const std::string& src_id) {
    return load(factory, origin::string, src_id, net::url(),
                [&](tree_builder& builder) { return builder.build_tree_from_str(smil_src); });
}

}  // namespace velmora::lib
