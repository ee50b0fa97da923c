/*
 * Creates `node_impl` objects for callers that know just the `node_factory` interface. A qualified
 * name with an attribute list goes through `node_impl::make`, which can put node and attributes
 * into one allocation.
 */
#include "velmora/lib/node.h"

#include "velmora/lib/node_impl.h"

namespace velmora::lib {
namespace {

class builtin_node_factory final : public node_factory {
public:
    node* new_node(const char* local_name, const char** attrs, const node_context* ctx) override {
        return new node_impl(local_name, attrs, ctx);
    }

    node* new_node(const xml_string& local_name, const char** attrs, const node_context* ctx) override {
        return new node_impl(local_name, attrs, ctx);
    }

    node* new_node(const q_name_pair& qn, const q_attributes_list& qattrs, const node_context* ctx) override {
        return node_impl::make(qn, qattrs, ctx);
    }

    // Null, or a node of another implementation, fails the cast and gives null.
    node* new_node(const node* other) override {
        const auto* source = dynamic_cast<const node_impl*>(other);
        return source ? new node_impl(source) : nullptr;
    }

    node* new_data_node(const char* data, std::size_t len, const node_context* ctx) override {
        return new node_impl(data, len, ctx);
    }
};

}  // namespace

node_factory* get_builtin_node_factory() {
    // Built on the first call and owned here, so callers must not delete it.
    static builtin_node_factory factory;
    return &factory;
}

}  // namespace velmora::lib
