/*
 * Lays out a document without a screen and records what the layout asks for. The rig serves as the
 * window factory, so the layout manager gets windows that note redraw requests and backgrounds
 * that append to one shared string. Tests look up surfaces and regions by element id and then
 * compare the notes.
 */
#include "support/layout_rig.h"

#include "support/documents.h"
#include "velmora/common/animation_destination.h"
#include "velmora/common/animation_notification.h"
#include "velmora/common/bgrenderer.h"

namespace velmora::test {
namespace {

class noting_background : public common::background_renderer {
public:
    noting_background(const common::region_info* src, std::string& notes) : background_renderer(src), m_notes(notes) {}

    void redraw(const lib::rect&, common::gui_window*) override { note('(', ')'); }
    void highlight(common::gui_window*) override { note('[', ']'); }
    void keep_as_background() override { note('{', '}'); }

private:
    // Appends to the rig's `drawn` string, held by reference, so the notes of all regions stand in
    // the order of the calls.
    void note(char open, char close) { m_notes += open + m_src->get_name() + close; }

    std::string& m_notes;
};

}  // namespace

std::string to_string(const lib::rect& r) {
    return std::to_string(r.x) + ',' + std::to_string(r.y) + ' ' + std::to_string(r.w) + 'x' + std::to_string(r.h);
}

void noting_window::need_redraw(const lib::rect& r) {
    // A synchronous window calls the handler before this method returns, and leaves `requests`
    // untouched.
    if (synchronous)
        m_handler->redraw(r, this);
    else
        requests.push_back(r);
}

layout_rig::layout_rig(const std::string& layout, const std::string& body)
    : layout_rig(parse_document(smil_text(body, "<layout>" + layout + "</layout>"))) {}

layout_rig::layout_rig(std::unique_ptr<lib::document> document) : doc(std::move(document)) {
    factories.init_node_factory();
    factories.set_window_factory(this);
    // The factories must be filled in before the manager is created from them. As the last member
    // declared, the manager is also destroyed first, while the document and the factories still
    // exist.
    manager.reset(common::create_smil2_layout_manager(&factories, doc.get()));
}

common::animation_destination& layout_rig::region(const std::string& id) const {
    return *manager->get_animation_destination(element(id));
}

void layout_rig::animated(const std::string& id) const {
    manager->get_animation_notification(element(id))->animated();
}

common::gui_window* layout_rig::new_window(const std::string& name, lib::size bounds, common::gui_events* handler) {
    // The rig keeps a plain pointer and never deletes the window, so an entry is valid only as
    // long as the window's owner keeps it.
    return windows.emplace_back(new noting_window(name, bounds, handler));
}

common::bgrenderer* layout_rig::new_background_renderer(const common::region_info* src) {
    return new noting_background(src, drawn);
}

}  // namespace velmora::test
