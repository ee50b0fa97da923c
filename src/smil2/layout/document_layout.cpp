/*
 * Finds the layout element that governs a document among the children of its `head`. A `layout`
 * directly in the head settles the matter, even when its type is foreign, and a `switch` is looked
 * at only in its absence. Elements that are passed over are told to the log, and the result is
 * then null or a later candidate.
 */
#include "smil2/layout/document_layout.h"

#include "common/schema.h"
#include "velmora/lib/document.h"
#include "velmora/lib/logger.h"
#include "velmora/smil2/test_attrs.h"

namespace velmora::smil2 {
namespace {

/// The layout's type when it is not SMIL's own, or else null.
const char* foreign_type(const lib::node& layout) {
    // A missing type counts as SMIL's own. The string_view makes this a comparison of text, not of
    // pointers.
    const char* type = layout.get_attribute("type");
    return type && std::string_view(type) != "text/smil-basic-layout" ? type : nullptr;
}

/// Says once that regions written straight into `head` are passed over: they lie in a `layout`.
void tell_layout_outside_layout(const lib::node& head) {
    // Ends at the first stray element: with three of them in the head, one message names the
    // first.
    for (const lib::node* n = head.down(); n; n = n->next()) {
        const common::layout_type type = common::schema::get_instance()->get_layout_type(n->get_local_name());
        if (type == common::l_layout || type == common::l_none || type == common::l_media) continue;
        if (lib::is_first_said(head, "layout outside layout"))
            lib::logger::get_logger()->warn("%s: in <head> outside <layout>, ignored", n->get_sig().c_str());
        return;
    }
}

// Takes the first `layout`, in document order, that has SMIL's own type and whose test attributes
// hold. Other children do not end the search.
const lib::node* select_layout(const lib::node& choices) {
    lib::logger* log = lib::logger::get_logger();
    for (const lib::node* n = choices.down(); n; n = n->next()) {
        // Text between the elements is no fault and must not lead to the warning below.
        if (n->is_data_node()) continue;
        if (common::schema::get_instance()->get_layout_type(n->get_local_name()) != common::l_layout) {
            log->trace("smil_layout_manager: <switch> in <head> should contain only <layout>s");
            log->warn("Problem with layout in SMIL document");
        } else if (const char* type = foreign_type(*n)) {
            // Traced without a warning, as a later `layout` of the switch may still suit.
            log->trace("smil_layout_manager: <layout type=\"%s\"> not supported, skipping", type);
        } else if (test_attrs(n).selected()) {
            return n;
        }
    }
    return nullptr;
}

}  // namespace

const lib::node* get_document_layout(const lib::node& root) {
    lib::logger* log = lib::logger::get_logger();
    const lib::node* head = root.get_first_child("head");
    if (!head) {
        log->trace("smil_layout_manager: no <head> section");
        return nullptr;
    }
    // Comes before the choice, so that stray regions are reported even when a proper `layout` is
    // found.
    tell_layout_outside_layout(*head);
    if (const lib::node* layout = head->get_first_child("layout")) {
        const char* type = foreign_type(*layout);
        if (!type) return layout;
        // A foreign `layout` ends the search: neither a second `layout` nor a `switch` beside it
        // is tried.
        log->trace("smil_layout_manager: <layout type=\"%s\"> not supported", type);
        log->warn("Problem with layout in SMIL document");
        return nullptr;
    }
    const lib::node* choices = head->get_first_child("switch");
    return choices ? select_layout(*choices) : nullptr;
}

}  // namespace velmora::smil2
