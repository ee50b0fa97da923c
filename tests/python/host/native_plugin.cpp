// A native plug-in that adds, as plug-ins always have, a factory to a registry that `get_global_playable_factory`
// gives it, and to nothing else: "cpp plug-in" makes the elements of type "x-test/cpp".

#include "typed_factory.h"
#include "velmora/common/playable.h"

namespace velmora::common {
class factories;
class gui_player;
}  // namespace velmora::common

extern "C" __attribute__((visibility("default"))) void initialize(int, velmora::common::factories*,
                                                                  velmora::common::gui_player*) {
    velmora::common::get_global_playable_factory()->add_factory(
        new velmora::test::typed_factory("cpp plug-in", "x-test/cpp"));
}
