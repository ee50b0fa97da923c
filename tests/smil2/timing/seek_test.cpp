#include "support/documents.h"
#include "support/playback.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::smil2 {
namespace {

using test::playback;

/// A document with the regions "left" and "right".
std::string page(const std::string& body) {
    return test::smil_text(body, "<layout><root-layout width='200' height='100'/>"
                                 "<region id='left' width='100' height='100'/>"
                                 "<region id='right' left='100' width='100' height='100'/></layout>");
}

TEST(seek, by_a_link_begins_an_element_whose_syncbase_waits_for_a_key) {
    playback p(page("<par id='p' dur='10s'><a href='#b'><img region='left' dur='10s'/></a>"
                    "<img id='a' begin='accesskey(k)' dur='1s'/><img id='b' begin='a.end' dur='2s'/></par>"));
    p.start();
    p.advance(500);
    p.click({50, 50});
    p.advance(9500);
    EXPECT_EQ(p.trace.take(), "0 start p, 500 start b, 2500 stop b, 10000 stop p, 10000 done");
}

}  // namespace
}  // namespace velmora::smil2
