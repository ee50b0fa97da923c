/*
 * Loads the background images of a layout through a fake factory and checks that they can still be
 * drawn afterwards. The fake images append what they draw, and their stops, to one string owned by
 * the rig, so a single comparison covers which images were made, what they drew and when they were
 * stopped. Loading is delayed through the event processor, which makes the loader wait for its
 * images.
 */
#include "smil2/layout/smil_layout_manager.h"
#include "support/documents.h"
#include "support/layout_rig.h"
#include "support/log_capture.h"
#include "velmora/common/renderer_playable.h"
#include "velmora/lib/event_processor.h"
#include "velmora/lib/strings.h"

#include <gtest/gtest.h>

namespace velmora::smil2 {
namespace {

/// Takes a moment to load, and reports again when it is stopped, as real images do.
class noting_image : public common::renderer_playable {
public:
    noting_image(common::playable_notification* context, cookie_type cookie, const lib::node* node,
                 lib::event_processor* evp, std::string& notes)
        : renderer_playable(context, cookie, node, evp), m_notes(notes) {}
    /// A playable may use its event processor to the last.
    ~noting_image() override { m_event_processor->get_timer()->elapsed(); }

    void start(double t) override {
        renderer_playable::start(t);
        // The picture stays empty until this event fires, so a redraw before then would leave no
        // trace in the notes.
        m_event_processor->add_event(new lib::no_arg_callback<noting_image>(this, &noting_image::loaded), 20);
    }
    void stop() override {
        renderer_playable::stop();
        m_notes += "stop;";
        // This is a second report for an image that has already loaded, which the receiver has to
        // put up with.
        m_context->stopped(m_cookie);
    }
    void redraw(const lib::rect&, common::gui_window*) override { m_notes += m_picture; }
    void seek(double) override {}
    void set_intransition(const lib::transition_info*) override {}
    void start_outtransition(const lib::transition_info*) override {}

private:
    void loaded() {
        // The picture is the source followed by the repeat mode, as in "a:repeatX;". A node
        // without a repeat mode adds nothing.
        for (const char* name : {"src", "backgroundRepeat"}) m_picture += lib::view_of(m_node->get_attribute(name));
        m_picture += ';';
        m_context->stopped(m_cookie);
    }

    std::string& m_notes;
    std::string m_picture;
};

class image_factory : public common::global_playable_factory {
public:
    explicit image_factory(std::string& notes) : m_notes(notes) {}

    common::playable* new_playable(common::playable_notification* context, int cookie, const lib::node* node,
                                   lib::event_processor* evp) override {
        // Stands for an image that cannot be played, so the loader has to cope with a null
        // playable.
        if (lib::view_of(node->get_attribute("src")) == "refused") return nullptr;
        return new noting_image(context, cookie, node, evp, m_notes);
    }
    common::playable* new_aux_audio_playable(common::playable_notification*, int, const lib::node*,
                                             lib::event_processor*, net::audio_datasource*) override {
        return nullptr;
    }
    void add_factory(playable_factory*) override {}

private:
    // Refers to the caller's string, which has to outlive the factory and the images it makes.
    std::string& m_notes;
};

TEST(bgimage_loader, keeps_the_images_in_view_for_a_window_that_draws_later) {
    const test::log_capture log;
    test::layout_rig rig(test::parse_document(test::smil_text(R"(<img backgroundImage="body"/>)", R"(
        <layout backgroundImage="nowhere">
            <region backgroundImage="a:" backgroundRepeat="repeatX"><region backgroundImage="inherit"/></region>
            <region backgroundImage="none"/> <region backgroundImage="refused"/> <region backgroundImage="b"/>
        </layout>)")));
    rig.factories.set_playable_factory(new image_factory(rig.drawn));
    // The factory must be set before this call, as the images are made during it.
    static_cast<smil_layout_manager&>(*rig.manager).load_bgimages(&rig.factories);
    // One immediate redraw serves the whole layout, however many images it has.
    EXPECT_EQ(rig.window().redraws_now, 1);
    EXPECT_EQ(log.count("bgimage_loader: no surface"), 1);
    // A background image does not take the click.
    EXPECT_FALSE(rig.window().handler().user_event({5, 5}, common::user_event_click));

    rig.window().redraw_all();
    rig.manager.reset();
    // Both "a:" regions draw, but the inner one inherits the image without its repeat mode. The
    // images named on the layout and in the body leave nothing. The three stops come after the
    // drawing, so loading must not stop the images; destroying the manager does.
    EXPECT_EQ(rig.drawn, "a:repeatX;a:;b;stop;stop;stop;");
}

}  // namespace
}  // namespace velmora::smil2
