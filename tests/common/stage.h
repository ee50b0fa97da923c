/*
 * Provides the fixture on which tests run playables without a real player. A test passes SMIL text
 * to `make`, which parses it, builds the playable on the manual event processor and puts its
 * renderer, if it has one, on the top surface. The notifications come back to the fixture, which
 * writes them to `reports` in the order of their arrival.
 */
#pragma once

#include "support/documents.h"
#include "support/headless_player.h"
#include "support/journal.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "velmora/common/playable.h"
#include "velmora/common/renderer.h"
#include "velmora/common/surface.h"
#include "velmora/common/surface_factory.h"
#include "velmora/common/surface_template.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmora::common {

/// Stands in for the player: it gives a playable a node, a real surface of 640 x 480, a manual clock and a listener.
class stage : public testing::Test, public empty_playable_notification {
protected:
    /// The first element of `body`, in a document of its own.
    const lib::node* element(const std::string& body) {
        // The fixture keeps the document, because the node returned points into it and must stay
        // valid for the whole test.
        m_documents.push_back(test::parse_document(test::smil_text(body)));
        // Skips text such as white space before the first element; `body` must contain an element,
        // or the loop runs off the end.
        const lib::node* n = m_documents.back()->get_root()->get_first_child("body")->down();
        while (n->is_data_node()) n = n->next();
        return n;
    }

    template <class Playable, class... Extra>
    lib::ref_ptr<Playable> make(const std::string& body, Extra... extra) {
        // The cookie is the same for every playable made here, and the listeners below ignore it,
        // so reports do not tell playables apart.
        auto made = lib::make_ref<Playable>(this, 7, element(body), &evp, extra...);
        if (renderer* visual = made->get_renderer()) visual->set_surface(m_top->activate());
        return made;
    }

    void started(cookie_type, double) override { reports.add("started"); }
    void stopped(cookie_type, double) override { reports.add("stopped"); }
    void clicked(cookie_type, double) override { reports.add("clicked"); }
    void pointed(cookie_type, double) override { reports.add("pointed"); }
    void marker_seen(cookie_type, const char* name, double) override { reports.add(std::string("marker ") + name); }

    test::log_capture log;
    test::journal reports;
    test::headless_player host;
    test::manual_clock clock;
    test::manual_event_processor evp{clock};

private:
    std::vector<std::unique_ptr<lib::document>> m_documents;
    // Declared after `host`, whose window factory it needs while it is built, and so destroyed
    // before it. The surface factory is temporary and is gone once the top surface exists.
    std::unique_ptr<surface_template> m_top{std::unique_ptr<surface_factory>(create_smil_surface_factory())
                                                ->new_topsurface(nullptr, nullptr, host.get_window_factory())};
};

}  // namespace velmora::common
