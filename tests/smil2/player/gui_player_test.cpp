/*
 * Drives a GUI player through its host: opening a document, playing, pausing, stopping, restarting
 * and jumping, with real threads and fake media. The fixture is the embedder as well, so that a
 * test can act from within the player's callbacks. What the media are told gathers in a journal,
 * which the tests mostly read by waiting for an expected ending, since media open on other
 * threads.
 */
#include "support/documents.h"
#include "support/eventually.h"
#include "support/fake_media.h"
#include "support/files.h"
#include "support/headless_player.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <regex>

namespace velmora::common {
namespace {

using test::eventually;
using test::smil_text;

// The first image does not end, so the document goes on until a test stops it.
const std::string endless = smil_text("<img id='a' dur='indefinite'/><img id='b' dur='indefinite'/>");
// Over 5 ms after its start, so that done() follows soon.
const std::string brief = smil_text("<img dur='5ms'/>");

/// A GUI player on real threads, which is its own embedder.
class hosting : public testing::Test, private embedder {
protected:
    hosting() {
        host.get_playable_factory()->add_factory(new test::fake_media_factory(&media));
        host.set_embedder(this);
    }
    // The player has to go while the documents, the journal and the callbacks that it uses still
    // exist.
    ~hosting() override { host.close_player(); }

    net::url write(const std::string& text) { return net::url::from_filename(folder.write("show.smil", text)); }

    // The old player is closed before its document is replaced; restart(false) then makes a new
    // one that waits for play().
    void open_document(const std::string& text) {
        host.close_player();
        host.set_document(keep(host.create_document(write(text))));
        host.restart(false);
    }

    // Owns the document until the fixture goes, as the host is handed a plain pointer. A null
    // pointer comes back as null, so a caller can still test for it.
    lib::document* keep(lib::document* doc) { return documents.emplace_back(doc).get(); }

    /// What the media have been told since the last take, without the times, once it ends with `expected`: media are
    /// opened on threads of their own, and start as late as that makes them.
    std::string media_calls(const std::string& expected) {
        std::string heard;
        (void)eventually([&] {
            // Taking empties the journal, so the pieces of several polls are joined here, with
            // commas between them.
            const std::string more = std::regex_replace(media.take(), std::regex(" [0-9.]+"), "");
            heard += (heard.empty() || more.empty() ? "" : ", ") + more;
            return heard.ends_with(expected);
        });
        // After a timeout this is what came instead, and the caller's comparison shows it.
        return heard;
    }

    test::log_capture log;
    test::temp_folder folder;
    test::journal media;
    std::vector<std::unique_ptr<lib::document>> documents;
    std::function<void()> on_done = [] {};
    std::function<void()> on_starting = [] {};
    std::function<void()> on_open = [] {};
    std::atomic<int> count = 0;
    // Declared last and so destroyed first, before the members above that it points to.
    test::headless_player host;

private:
    void show_file(const net::url&) override {}
    void close(player*) override {}
    void open(net::url, bool, player*) override { on_open(); }
    void done(player*) override { on_done(); }
    void starting(player*) override { on_starting(); }
};

TEST_F(hosting, does_nothing_without_a_player) {
    host.play();
    host.stop();
    host.on_char('a');
    host.restart(false);
    EXPECT_EQ(host.after_mousemove(), 0);
    EXPECT_FALSE(host.is_play_enabled() || host.is_pause_enabled() || host.is_stop_active());
    EXPECT_TRUE(log.contains("Cannot play document: no player"));
}

TEST_F(hosting, resolves_a_relative_name_and_drops_its_fragment) {
    write(brief);
    const auto relative = std::filesystem::relative(folder.path() / "show.smil");
    ASSERT_NE(keep(host.create_document(net::url::from_filename(relative.native() + "#a"))), nullptr);
    EXPECT_TRUE(host.get_url().is_absolute());
    EXPECT_EQ(host.get_url().get_fragment(), "");
    // Compares the files themselves and not the spelling of their paths.
    EXPECT_TRUE(std::filesystem::equivalent(host.get_url().get_file(), relative));
}

TEST_F(hosting, warns_about_what_a_document_requires) {
    // Versions and profiles are compared as text: 3.00 is not 3.0, and mobile is not Mobile. An
    // empty warning is found in any text, so the first case rests on the count of 0.
    const std::pair<std::string, std::string> roots[] = {
        {"version='3.0' baseProfile='Mobile'", ""},
        {"version='3.00'", "is SMIL version \"3.00\", not 3.0, will attempt"},
        {"baseProfile='mobile'", "unknown SMIL profile \"mobile\", will attempt"},
        {"systemScreenDepth='4096'", "Requires unavailable features"},
    };
    for (const auto& [attributes, warning] : roots) {
        log.clear();
        EXPECT_NE(keep(host.create_document(write("<smil " + attributes + "/>"))), nullptr);
        EXPECT_EQ(log.count("WARN"), warning.empty() ? 0 : 1) << attributes;
        EXPECT_THAT(log.text(), testing::HasSubstr(warning));
    }
}

TEST_F(hosting, restarts_into_the_state_that_it_was_in) {
    open_document(endless);
    host.restart(false);
    EXPECT_TRUE(host.is_play_enabled() && !host.is_play_active());
    host.play();
    EXPECT_EQ(media_calls("a start"), "a start");
    host.pause();
    media.take();
    host.restart(true);
    // The reload has made another document, which the test has to own too.
    keep(host.get_document());
    EXPECT_TRUE(host.is_pause_active());
    // The new player is started and then paused, because the old one was paused.
    EXPECT_EQ(media_calls("a stop, a start, a pause"), "a stop, a start, a pause");

    write("no longer XML");
    host.restart(true);
    // A reload that fails leaves nothing to play, and a restart without a reload does not bring
    // the old document back.
    host.restart(false);
    EXPECT_FALSE(host.is_play_enabled());
}

TEST_F(hosting, keeps_a_node_for_the_next_play_of_the_same_document) {
    open_document(smil_text("<img id='a' dur='1000s'/><img id='b' dur='1000s'/>"));
    host.goto_node(host.get_document()->get_node("b"));
    EXPECT_FALSE(host.is_play_active());
    host.play();
    EXPECT_THAT(media_calls("b start"), testing::EndsWith("b start"));
    host.stop();
    host.play();
    // The kept node serves for one play only; the next one begins at a.
    EXPECT_EQ(media_calls("b stop, a start"), "b stop, a start");
    host.stop();
    EXPECT_EQ(media.take(), "a stop");

    host.goto_node(host.get_document()->get_node("b"));
    // The kept node belongs to the document that this reload replaces, so it has to be forgotten.
    host.restart(true);
    keep(host.get_document());
    host.play();
    EXPECT_EQ(media_calls("a start"), "a start");
    host.stop();
    host.goto_node(host.get_document()->get_node("b"));
    host.set_document(host.get_document());  // as a new document at the old address would look
    host.play();
    EXPECT_EQ(media_calls("a stop, a start"), "a stop, a start");
}

TEST_F(hosting, may_play_stop_or_restart_when_done) {
    // Runs six times, with count going from 0 to 6. At 1, 3 and 5 it restarts before it plays; at
    // 0, 2 and 4 it plays the stopped player again; the sixth run restarts but plays no more.
    on_done = [&] {
        host.stop();
        if (count % 2 == 1 && count < 6) host.restart(false);
        if (++count < 6) host.play();
    };
    open_document(brief);
    host.play();
    EXPECT_TRUE(eventually([&] { return count == 6; }));
}

TEST_F(hosting, may_delete_the_player_from_any_callback) {
    // Deletes the player while a call from it is still on the stack, so the player must not touch
    // its members once the callback returns.
    const auto close_it = [&] {
        host.close_player();
        ++count;
    };
    // The area follows its link by itself after 5 ms, which brings open() without a click.
    const std::string leaving = smil_text("<img dur='9s'><area begin='5ms' href='x.smil' actuate='onLoad'/></img>");
    for (auto [callback, text] : {std::pair(&on_starting, brief), {&on_done, brief}, {&on_open, leaving}}) {
        count = 0;
        *callback = close_it;
        open_document(text);
        host.play();
        ASSERT_TRUE(eventually([&] { return count == 1; }));
        EXPECT_EQ(test::fake_media_factory::alive, 0);
        *callback = [] {};
    }

    on_done = close_it;
    open_document(endless);
    host.play();
    host.stop();
    // A stop() of a document that would not end by itself leads to done() as well. The loop left
    // count at 1, so one more call makes 2.
    EXPECT_TRUE(eventually([&] { return count == 2; }));
}

}  // namespace
}  // namespace velmora::common
