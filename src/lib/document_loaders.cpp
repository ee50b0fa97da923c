#include "velmora/lib/document.h"

#include "velmora/common/factories.h"
#include "velmora/lib/c_handle.h"
#include "velmora/lib/logger.h"
#include "velmora/lib/tree_builder.h"
#include "velmora/net/datasource_reader.h"

#include <exception>

namespace velmora::lib {
namespace {

/// Logs that `source` has no XML to give, and returns false.
bool invalid_xml(const std::string& source) {
    logger::get_logger()->error("%s: Not a valid XML document", source.c_str());
    return false;
}

bool check_smil_root(const node* root, const std::string& source) {
    if (root && root->get_local_name() == "smil") return true;
    logger::get_logger()->error("%s: Not a SMIL document", source.c_str());
    if (root) logger::get_logger()->trace("expected: `%s', got: `%s'.", "smil", root->get_local_name().c_str());
    return false;
}

/// The document at `location` whose text `build(tree_builder&)` parses, or null. `source` names it in messages.
template <class Build>
document* load(common::factories* factory, const std::string& source, const net::url& location, Build build) try {
    auto doc = std::make_unique<document>();
    tree_builder builder(factory->get_node_factory(), doc.get(), source.c_str());
    if (!build(builder) || !check_smil_root(builder.get_tree(), source)) return nullptr;
    doc->set_root(builder.detach());
    doc->set_src_url(location);
    return doc.release();
} catch (const std::exception& e) {
    logger::get_logger()->error("%s: Cannot load document: %s", source.c_str(), e.what());
    return nullptr;
}

}  // namespace

document* document::create_from_url(common::factories* factory, const net::url& u) {
    const std::string source = repr(u);
    return load(factory, source, u, [&](tree_builder& builder) {
        char* data = nullptr;
        unsigned long length = 0;
        net::datasource_factory* const sources = factory->get_datasource_factory();
        if (!sources || !net::read_data_from_url(u, sources, &data, &length)) return invalid_xml(source);
        const malloc_ptr owner(data);
        return builder.build_tree_from_str(data, data + length);
    });
}

document* document::create_from_file(common::factories* factory, const std::string& filename) {
    return load(factory, filename, net::url::from_filename(filename),
                [&](tree_builder& builder) { return builder.build_tree_from_file(filename.c_str()); });
}

document* document::create_from_string(common::factories* factory, const std::string& smil_src,
                                       const std::string& src_id) {
    return load(factory, src_id, net::url(),
                [&](tree_builder& builder) { return builder.build_tree_from_str(smil_src) || invalid_xml(src_id); });
}

}  // namespace velmora::lib
