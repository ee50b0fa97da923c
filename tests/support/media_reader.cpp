/*
 * Reads data sources to the end or to a wanted amount, on the calling thread. Each read starts an
 * asynchronous request, then advances the manual event processor until the callback has fired, and
 * only then takes the data and hands it back to the source.
 */
#include "support/media_reader.h"

#include "support/eventually.h"
#include "support/media.h"

#include <cstring>
#include <memory>
#include <stdexcept>

namespace velmora::test {

std::string media_reader::bytes(net::datasource& src, std::size_t wanted) {
    std::string result;
    do {
        await([&](lib::event* callback) { src.start(&evp, callback); });
        const char* data = src.get_read_ptr();
        const int size = src.size();
        result.append(data, data + size);
        // Whole buffers are taken, so the result may be longer than `wanted`; the bytes are copied
        // before they are released here.
        src.readdone(size);
    } while (result.size() < wanted && (src.size() > 0 || !src.end_of_file()));
    return result;
}

std::vector<std::int16_t> media_reader::samples(net::audio_datasource& src, std::size_t wanted) {
    const std::string raw = bytes(src, wanted == all ? all : 2 * wanted);
    // A sample has two bytes, and an odd last byte is dropped: 5 bytes give 2 samples.
    std::vector<std::int16_t> result(raw.size() / 2);
    if (!result.empty()) std::memcpy(result.data(), raw.data(), 2 * result.size());
    return result;
}

std::vector<seen_frame> media_reader::frames(net::video_datasource& src, std::size_t wanted) {
    src.set_pixel_layout(net::pixel_rgb);
    std::vector<seen_frame> result;
    while (result.size() < wanted && !src.end_of_file()) {
        net::timestamp_t timestamp = 0;
        const auto* pixels = reinterpret_cast<const unsigned char*>(next_frame(src, &timestamp));
        // No picture yet is not the end, so the loop asks again.
        if (!pixels) continue;
        const int width = src.width();
        // Three bytes a pixel: at width 160, pixel (2, 1) starts at byte 486.
        const auto red = [&](int x, int y) { return pixels[3 * (y * width + x)]; };
        result.push_back({timestamp, frame_number(width, src.height(), red)});
        src.frame_processed(timestamp);
    }
    return result;
}

char* media_reader::next_frame(net::video_datasource& src, net::timestamp_t* timestamp, int* size) {
    await([&](lib::event* callback) { src.start_frame(&evp, callback, 0); });
    return src.get_frame(0, timestamp, size);
}

void media_reader::run_until(const std::function<bool()>& holds) {
    const bool came = eventually([&] {
        // The condition is tested before each millisecond, so the clock stops as soon as it holds.
        for (int step = 0; step < 100 && !holds(); ++step) evp.advance(1);
        return holds();
    });
    if (!came) throw std::runtime_error("a data source hangs");
}

void media_reader::await(const std::function<void(lib::event*)>& start) {
    // The event shares the flag, which stays valid even if the event fires after this method has
    // thrown.
    const auto fired = std::make_shared<bool>(false);
    start(lib::make_event([fired] { *fired = true; }));
    run_until([&] { return *fired; });
}

}  // namespace velmora::test
