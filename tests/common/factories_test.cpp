/*
 * Checks which factories a `factories` record deletes and which outlive it. The tests hand a
 * record heap objects wrapped in `counted`, whose destructor raises an int in the test, and
 * compare that int after a replacement or after the record's scope has closed. The process-wide
 * registries keep what is added to them from one test to the next, so their tests look at survival
 * and not at a fresh state.
 */
#include "velmora/common/factories.h"

#include "support/log_capture.h"
#include "velmora/common/playable.h"
#include "velmora/common/state.h"
#include "velmora/net/datasource_factory.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora::common {
namespace {

/// A `Factory` that counts its deletion.
template <class Factory>
class counted : public Factory {
public:
    // The counter must outlive this object, because the destructor writes to it.
    explicit counted(int& deletions) : m_deletions(deletions) {}
    ~counted() override { ++m_deletions; }

private:
    int& m_deletions;
};

/// A factory, or a registry, that knows no element.
template <class Factory>
struct no_playables : Factory {
    playable* new_playable(playable_notification*, playable::cookie_type, const lib::node*,
                           lib::event_processor*) override {
        return nullptr;
    }
    playable* new_aux_audio_playable(playable_notification*, playable::cookie_type, const lib::node*,
                                     lib::event_processor*, net::audio_datasource*) override {
        return nullptr;
    }
};

struct empty_playables : no_playables<global_playable_factory> {
    // Neither keeps nor deletes the pointer it is given.
    void add_factory(playable_factory*) override {}
};

struct empty_states : global_state_component_factory {
    state_component* new_state_component(const char*) override {
        // Counts before answering null, so a test can prove that a registry still reaches this
        // factory.
        ++asked;
        return nullptr;
    }
    void add_factory(state_component_factory*) override {}

    int asked = 0;
};

TEST(factories, the_record_owns_its_playable_factory) {
    int deletions = 0;
    {
        factories record;
        record.set_playable_factory(new counted<empty_playables>(deletions));
        // Setting the factory that is already held must not delete it, or the record would be left
        // with a dangling pointer.
        record.set_playable_factory(record.get_playable_factory());
        EXPECT_EQ(deletions, 0);
        // A different factory deletes the first one here; the closing brace deletes this one,
        // which makes 2.
        record.set_playable_factory(new counted<empty_playables>(deletions));
        EXPECT_EQ(deletions, 1);
    }
    EXPECT_EQ(deletions, 2);
}

TEST(factories, data_source_and_state_factories_are_deleted_only_when_replaced) {
    int deletions = 0;
    // These two live on the stack, so the record must not delete them. They are declared before it
    // and therefore outlive it, and their own destructors run after the count has been compared.
    counted<net::datasource_factory> last_sources(deletions);
    counted<empty_states> last_states(deletions);
    {
        factories record;
        record.set_datasource_factory(new counted<net::datasource_factory>(deletions));
        record.set_state_component_factory(new counted<empty_states>(deletions));
        // The first pass replaces and deletes the two heap factories. The second sets the pointers
        // already held and must delete nothing, so the count stays at 2.
        for (int twice = 0; twice < 2; ++twice) {
            record.set_datasource_factory(&last_sources);
            record.set_state_component_factory(&last_states);
        }
    }
    EXPECT_EQ(deletions, 2);
}

TEST(factories, the_process_wide_playable_registry_survives_its_records) {
    int deletions = 0;
    global_playable_factory* const registry = get_process_wide_playable_factory();
    registry->add_factory(new counted<no_playables<playable_factory>>(deletions));
    for (int twice = 0; twice < 2; ++twice) {
        factories record;
        record.set_playable_factory(registry);
        // Takes the registry out of the record while the record lives; the next line puts it back,
        // so that the end of the scope is a second chance to delete it wrongly.
        record.set_playable_factory(nullptr);
        record.set_playable_factory(get_process_wide_playable_factory());
    }
    EXPECT_EQ(get_process_wide_playable_factory(), registry);
    EXPECT_EQ(deletions, 0);
}

TEST(factories, each_caller_gets_a_playable_registry_of_its_own) {
    int deletions = 0;
    {
        factories record;
        record.set_playable_factory(get_global_playable_factory());
        record.get_playable_factory()->add_factory(new counted<no_playables<playable_factory>>(deletions));
        // The caller owns the registry it gets, hence the smart pointer. The counted factory went
        // into the record's registry alone and is deleted once with it.
        const std::unique_ptr<global_playable_factory> other(get_global_playable_factory());
        EXPECT_NE(other.get(), record.get_playable_factory());
        EXPECT_NE(other.get(), get_process_wide_playable_factory());
    }
    EXPECT_EQ(deletions, 1);
}

TEST(factories, the_process_wide_state_registry_survives_being_replaced) {
    // Static, because the process-wide registry still holds this pointer when the test is over.
    static empty_states plugin;
    factories record;
    record.init_factories();
    record.get_state_component_factory()->add_factory(&plugin);
    // A second call must leave the registry as it was: the plugin added after the first call is
    // still asked, and just once.
    record.init_factories();
    record.set_state_component_factory(nullptr);

    EXPECT_EQ(get_global_state_component_factory()->new_state_component("urn:unknown"), nullptr);
    EXPECT_EQ(plugin.asked, 1);
}

TEST(factories, the_process_wide_state_registry_refuses_itself) {
    const test::log_capture log;
    global_state_component_factory* const registry = get_global_state_component_factory();
    // Had it been accepted, the question below would go from the registry to itself without end;
    // as it is refused, the answer is null.
    registry->add_factory(registry);
    EXPECT_EQ(log.count("a registry cannot be added to itself"), 1);
    EXPECT_EQ(registry->new_state_component("urn:unknown"), nullptr);
}

}  // namespace
}  // namespace velmora::common
