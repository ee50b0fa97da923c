/*
 * Checks whom a playable registry asks for a playable, in which order, which additions it refuses
 * and when it warns of factories that go unheard. A `marking_factory` stamps its number on a
 * playable as the cookie, and `mark` reads it back to tell who answered. Factories added to the
 * process-wide registry stay there for later tests, so the words they answer to must not clash
 * with those of another test. The last test lets registries grow while players on other threads
 * ask them.
 */
#include "velmora/common/playable_registry.h"

#include "common/stage.h"
#include "support/eventually.h"
#include "support/files.h"
#include "velmora/common/factories.h"
#include "velmora/gui/none_playable.h"

#include <atomic>
#include <memory>
#include <thread>

namespace velmora::common {
namespace {

using test::eventually;

/// Takes the elements whose "alt" is its word, and marks their playables with a cookie of its own.
struct marking_factory : gui::none::none_playable_factory {
    marking_factory(std::string word, int number) : alt(std::move(word)), mark(number) {}

    // Ignores the cookie it is given and passes on its own number. Null for another word, or for
    // an element without "alt", sends the registry on to its next factory.
    playable* new_playable(playable_notification* context, playable::cookie_type, const lib::node* node,
                           lib::event_processor* evp) override {
        const char* const given = node->get_attribute("alt");
        return given && given == alt ? none_playable_factory::new_playable(context, mark, node, evp) : nullptr;
    }

    std::string alt;
    int mark;
};

class registries : public stage {
protected:
    /// The cookie of the playable that `registry` makes for a `ref` with that alt text.
    int mark(global_playable_factory& registry, const std::string& alt) {
        // Asks with cookie 0, which comes back unchanged when the null GUI answers; factories
        // therefore need numbers other than 0. The playable is adopted, so it is released once its
        // cookie has been read.
        return lib::adopt(registry.new_playable(this, 0, element("<ref alt='" + alt + "'/>"), &evp))->get_cookie();
    }

    // Belongs to the process and is not deleted here, unlike the two registries below, which the
    // caller owns.
    global_playable_factory& shared = *get_process_wide_playable_factory();
    std::unique_ptr<global_playable_factory> first{get_global_playable_factory()};
    std::unique_ptr<global_playable_factory> second{get_global_playable_factory()};
};

TEST_F(registries, ask_their_own_factories_then_the_process_wide_ones_then_the_null_gui) {
    first->add_factory(new marking_factory("own", 1));
    shared.add_factory(new marking_factory("own", 9));
    shared.add_factory(new marking_factory("everyone", 8));
    second->add_factory(new marking_factory("everyone", 2));

    EXPECT_EQ(mark(*first, "own"), 1);
    // `second` has no "own" factory, so the process-wide 9 answers, while the 1 in `first` stays
    // private to it.
    EXPECT_EQ(mark(*second, "own"), 9);
    EXPECT_EQ(mark(*first, "everyone"), 8);
    EXPECT_EQ(mark(*second, "everyone"), 2);
    EXPECT_EQ(mark(shared, "own"), 9);
    // No factory takes this word, so the null GUI makes the playable and the cookie stays 0. For
    // auxiliary audio there is no such fallback, and the answer is null.
    EXPECT_EQ(mark(*first, "nobody"), 0);
    EXPECT_EQ(first->new_aux_audio_playable(this, 0, element("<video/>"), &evp, nullptr), nullptr);

    first->add_factory(&shared);  // which it does not own
    // Deleting the registry must leave the process-wide one alive, which the next line proves by
    // asking it.
    first.reset();
    EXPECT_EQ(mark(shared, "own"), 9);
}

TEST_F(registries, refuse_one_that_asks_them_and_stay_as_they_were) {
    const auto* const refusal = "a registry cannot be added to one that it asks";
    second->add_factory(new marking_factory("second", 2));
    // A raw pointer, because `first` owns it from the next line on.
    auto* const third = get_global_playable_factory();
    first->add_factory(third);
    // Adding this one is refused below, so it stays with the test, which must delete it.
    auto* const own_of_shared = new global_playable_factory_impl;  // which falls back on the process-wide one too

    // With each of these additions, a registry would reach itself again when asked and never
    // finish on an unknown word.
    const struct {
        const char* what;
        global_playable_factory& to;
        global_playable_factory* added;
    } circles[] = {
        {"itself", *first, first.get()},
        {"the registry that holds it", *third, first.get()},
        {"the process-wide registry to itself", shared, &shared},
        {"a registry to the process-wide one that it falls back on", shared, own_of_shared},
    };
    for (const auto& circle : circles) {
        SCOPED_TRACE(circle.what);
        log.clear();
        circle.to.add_factory(circle.added);
        EXPECT_EQ(log.count(refusal), 1);
        // The 0 shows two things: the question came to an end, and nothing was added by the
        // refused call.
        EXPECT_EQ(mark(*first, "second"), 0);
        EXPECT_EQ(mark(shared, "second"), 0);
    }
    delete own_of_shared;

    log.clear();
    // Hands over ownership. This makes a chain and no circle, so a question goes from `first` by
    // way of `third` to `second` and finds 2.
    third->add_factory(second.release());
    EXPECT_EQ(mark(*first, "second"), 2);
    EXPECT_FALSE(log.contains(refusal));
}

TEST_F(registries, warn_once_of_factories_that_no_player_would_hear) {
    const auto* const warning = "no player asks them";
    factories record;
    record.set_playable_factory(get_global_playable_factory());
    global_playable_factory& held = *record.get_playable_factory();
    mark(held, "nothing");  // which warns about what earlier tests left
    log.clear();

    auto* const unheard = get_global_playable_factory();
    // Two factories in one registry, yet a single warning is expected for them.
    unheard->add_factory(new marking_factory("unheard", 3));
    unheard->add_factory(new marking_factory("unheard", 4));
    first->add_factory(new marking_factory("first", 1));
    second->add_factory(new marking_factory("second", 2));
    // `held` takes over `second`, so its factory can be heard through the record's registry.
    held.add_factory(second.release());
    EXPECT_EQ(mark(*first, "first"), 1);  // whoever asks it hears it
    EXPECT_FALSE(log.contains(warning));
    // Asking the record's registry is what brings out the warning; asking `first` above did not.
    // The second round must not repeat it.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(mark(held, "second"), 2);
    EXPECT_EQ(log.count(warning), 1);
    // Its factories were already reported, so the deletion adds no warning.
    delete unheard;
    EXPECT_EQ(log.count(warning), 1);

    auto* const deleted_unheard = get_global_playable_factory();
    deleted_unheard->add_factory(new marking_factory("unheard", 5));
    // This registry goes before the record's registry is asked again, so the warning has to come
    // from its deletion.
    delete deleted_unheard;
    EXPECT_EQ(log.count(warning), 2);
    EXPECT_EQ(mark(held, "unheard"), 0);
}

// For the thread sanitizer: media open on the players' own threads while their registries grow.
TEST(registry, factories_are_added_while_documents_open_media_on_other_threads) {
    const test::temp_folder folder;
    std::string items;
    // Items of 1 ms in an endless `par` make the players open media again and again.
    for (int i = 0; i < 24; ++i) items += "<ref src='m" + std::to_string(i) + "' alt='late' dur='1ms'/>";
    const auto file = folder.write("a.smil", test::smil_text("<par repeatCount='indefinite'>" + items + "</par>"));

    static std::atomic<int> asked_late = 0;  // by a factory that the process-wide registry keeps
    struct late_factory : marking_factory {
        late_factory() : marking_factory("late", 5) {}
        playable* new_playable(playable_notification* context, playable::cookie_type cookie, const lib::node* node,
                               lib::event_processor* evp) override {
            // Atomic, since the threads of both players count here.
            ++asked_late;
            return marking_factory::new_playable(context, cookie, node, evp);
        }
    };

    std::vector<std::unique_ptr<test::headless_player>> hosts;
    // Declared after the hosts and so destroyed before them; that is why the hosts are cleared by
    // hand at the end, while their documents still exist.
    std::vector<std::unique_ptr<lib::document>> documents;
    for (int i = 0; i < 2; ++i) {
        auto& host = *hosts.emplace_back(std::make_unique<test::headless_player>());
        host.set_document(documents.emplace_back(host.create_document(net::url::from_filename(file))).get());
        host.restart(false);
        host.play();
    }
    get_process_wide_playable_factory()->add_factory(new late_factory);
    EXPECT_TRUE(eventually([&] {
        // These factories match no item. They only lengthen the lists that the player threads are
        // walking, until enough questions have overlapped with additions.
        for (auto& host : hosts) host->get_playable_factory()->add_factory(new marking_factory("nothing here", 3));
        get_process_wide_playable_factory()->add_factory(new marking_factory("nothing here", 4));
        return asked_late > 500;
    }));
    hosts.clear();
}

}  // namespace
}  // namespace velmora::common
