#pragma once

#include "platform/toolkit/pixels.h"
#include "stage.h"
#include "support/log_capture.h"
#include "toolkit/image_codec.h"

namespace velmora::test {

/// A window of 200 by 120 in black, with the region "r" at `region_area`.
class stage_test : public testing::Test, public stage {
protected:
    static constexpr lib::rect region_area{{20, 10}, {160, 80}};

    static std::string layout(const std::string& region_attributes = "", const std::string& others = "") {
        return "<root-layout width='200' height='120' backgroundColor='black'/>"
               "<region id='r' left='20' top='10' width='160' height='80' " +
               region_attributes + "/>" + others;
    }

    void write_image(const std::string& name, const toolkit::image& picture) const {
        folder.write(name, encode_image(picture, toolkit::image_type::png));
    }

    /// Turns the clock and the main loop until the pixel looks like `c`: for what other threads deliver.
    [[nodiscard]] bool comes_to_show(lib::point p, rgb c, unsigned ms_per_turn = 0) {
        return eventually([&] {
            advance(ms_per_turn);
            return resembles(pixel(picture(), p.x, p.y), c, 40);
        });
    }

    log_capture log;
};

}  // namespace velmora::test
