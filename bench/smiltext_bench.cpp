/*
 * Measures whether scrolling text keeps taking memory as time goes by: a layout engine runs on a
 * clock moved by hand, and the heap in use is compared before and after an hour of it. The
 * engine's client answers a change by passing it back to the engine and asking for a redraw.
 */
#include "bench/support/figure.h"
#include "support/documents.h"
#include "support/manual_clock.h"
#include "velmora/smil2/smiltext_layout_engine.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace velmora::bench {
namespace {

/// Lays the text out after every pass, and draws nothing.
class scroller : smil2::smiltext_layout_provider, smil2::smiltext_notification {
public:
    scroller(const lib::node* element, lib::event_processor* evp) : m_layout(element, evp, this, this) {
        m_layout.start(0);
    }

private:
    // The same metrics for every run keep the layout independent of fonts.
    smil2::smiltext_metrics get_smiltext_metrics(const smil2::smiltext_run&) override { return {8, 2, 10, 30}; }
    void render_smiltext(const smil2::smiltext_run&, const lib::rect&) override {}
    lib::rect get_smiltext_bounds() override { return lib::rect(lib::size(200, 100)); }
    void marker_seen(const char*) override {}

    void smiltext_changed() override {
        m_layout.smiltext_changed();
        m_layout.redraw(get_smiltext_bounds());
    }

    smil2::smiltext_layout_engine m_layout;
};

void smiltext_scrolling_for_an_hour(benchmark::State& state) {
    std::string words;
    for (int i = 0; i < 100; ++i) words += "word ";
    const auto document = test::parse_document(
        test::smil_text("<smilText id='t' textMode='scroll' textRate='30'>" + words + "</smilText>"));
    for (auto _ : state) {
        // The clock and the processor are declared before the scroller that depends on them, so
        // they are destroyed after it.
        test::manual_clock clock;
        test::manual_event_processor evp(clock);
        scroller text(document->get_node("t"), &evp);
        evp.advance(10'000);
        // The baseline is taken after 10 s of scrolling, so what is allocated while the text
        // starts up does not count as growth.
        const auto before = static_cast<double>(mallinfo2().uordblks);
        evp.advance(3'600'000);
        report({"Memory growth of text that scrolls for an hour", static_cast<double>(mallinfo2().uordblks) - before, 0,
                "bytes"});
    }
}
BENCHMARK(smiltext_scrolling_for_an_hour)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
