/*
 * Checks that the process-wide preferences are settled by whichever comes first, a read or a
 * host's own object.
 */
#include "velmora/common/preferences.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velmora::common {
namespace {

TEST(preferences, the_defaults_stay_once_they_were_read) {
    preferences* const first = preferences::get_preferences();
    preferences late;
    preferences::set_preferences_singleton(&late);
    EXPECT_EQ(preferences::get_preferences(), first);
}

TEST(preferences, a_host_that_comes_first_installs_its_own) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process
    preferences own;
    // The singleton lasts as long as the process, so a child process does this and answers by its
    // exit code.
    EXPECT_EXIT(
        {
            preferences::set_preferences_singleton(&own);
            std::_Exit(preferences::get_preferences() == &own ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velmora::common
