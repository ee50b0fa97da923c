/*
 * Checks how datasource_factory finds a source for a URL, how filters, parsers and converters are
 * stacked on it, and how the whole-source readers collect its bytes or give up. Small fakes stand
 * at each stage: a factory that hands out one shared source, so that leaked references show in its
 * count, and sources that hold back their data. A client calls start() with a callback, reads when
 * it is called, and calls readdone() before it starts again. Where the order of callbacks matters,
 * a manual event processor delivers them when the test advances it.
 */
#include "net/filter_datasource.h"
#include "net/mem_datasource.h"
#include "net/raw_audio_datasource.h"
#include "net/read_limits.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "velmora/net/datasource_reader.h"
#include "velmora/net/file_datasource.h"
#include "velmora/net/read_failure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace velmora::net {
namespace {

using namespace std::string_literals;

/// Runs one of the whole-source readers.
template <class Reader, class... Arguments>
std::optional<std::string> read_with(Reader reader, const Arguments&... arguments) {
    // Turns the C-style result into an optional: nullopt is failure, and an empty string is a
    // source that was read and held nothing. The bytes come from malloc(), so the owner frees them
    // even if building the string throws.
    char* bytes = nullptr;
    unsigned long size = 0;
    if (!reader(arguments..., &bytes, &size)) return std::nullopt;
    const lib::malloc_ptr owner(bytes);
    EXPECT_EQ(bytes == nullptr, size == 0);
    // Given two pointers, the constructor makes an empty string of a null pair.
    return std::string(bytes, bytes + size);
}

// Each test on this fixture runs twice, once with the POSIX factory and once with the stdio one.
// The parameter is a function, so every call makes a fresh factory.
class file_source : public testing::TestWithParam<raw_datasource_factory* (*)()> {
protected:
    file_source() { m_registry.add_raw_factory(GetParam()()); }

    std::optional<std::string> read(const std::filesystem::path& file) {
        return read_with(read_data_from_url, url::from_filename(file), &m_registry);
    }

    test::temp_folder m_folder;
    test::log_capture m_log;
    datasource_factory m_registry;
};

INSTANTIATE_TEST_SUITE_P(both, file_source,
                         testing::Values(create_posix_datasource_factory, create_stdio_datasource_factory));

TEST_P(file_source, reads_files_of_any_size) {
    // The contents cover nothing at all, a zero byte inside, and more than 11 MB. The name checks
    // the way to a URL and back: an unescaped "%41" would be decoded to "A" and name another file.
    for (const std::string& content : {""s, "a\0b"s, std::string(11'000'000, 'x') + "end"})
        EXPECT_TRUE(read(m_folder.write("a %41.bin", content)) == content) << content.size();
    EXPECT_EQ(m_log.text(), "");
}

TEST_P(file_source, reads_what_was_added_after_opening) {
    const auto file = m_folder.write("growing", "a");
    const auto source = lib::adopt(m_registry.new_raw_datasource(url::from_filename(file)));
    const std::string more(200'000, 'b');
    // The temporary stream is closed at the end of this statement, so all 200,000 bytes are in the
    // file before the source is read. The source must go by the file's present end, not by its
    // size at opening.
    std::ofstream(file, std::ios::app) << more;
    EXPECT_FALSE(source->end_of_file());
    EXPECT_TRUE(read_with(read_data_from_datasource, source.get()) == "a" + more);
    // The reader has given back whatever references it took.
    EXPECT_EQ(source->get_ref_count(), 1);
}

TEST_P(file_source, serves_regular_files_only) {
    const auto pipe = m_folder.make_pipe("pipe");
    std::fstream writer(pipe);  // that stays silent; for reading too, or opening would wait
    const std::unique_ptr<raw_datasource_factory> factory(GetParam()());
    // A silent pipe would keep a reader waiting and /dev/zero would never end, so both must be
    // refused at opening. The factory is asked directly first; the log is then cleared, so that
    // the counts cover the registry's single message.
    for (const std::filesystem::path& path : {pipe, std::filesystem::path("/dev/zero"), m_folder.path()}) {
        const url location = url::from_filename(path);
        EXPECT_EQ(factory->new_raw_datasource(location), nullptr) << path;
        m_log.clear();
        EXPECT_EQ(read(path), std::nullopt) << path;
        EXPECT_EQ(m_log.count("ERROR\t" + repr(location) + ": Cannot open, not a regular file\n"), 1) << m_log.text();
        EXPECT_EQ(m_log.count("\n"), 1) << m_log.text();
    }
}

TEST_P(file_source, refuses_what_it_cannot_serve) {
    const std::string file = m_folder.write("a", "text");
    EXPECT_EQ(read(file + ".missing"), std::nullopt);
    // Decoded, %00 is a zero byte. Passed on as a C string, the name would end there and open the
    // existing file "a".
    EXPECT_EQ(m_registry.new_raw_datasource(url("file://" + file + "%00.png")), nullptr);
    // The refusal is logged with its URL, and the password in it must not appear there.
    EXPECT_EQ(m_registry.new_raw_datasource(url("http://me:secret@h" + file)), nullptr);
    EXPECT_EQ(m_log.count("Cannot open, not supported by any datasource"), 3);
    EXPECT_FALSE(m_log.contains("secret"));

    // One byte above the limit, reached by resizing instead of writing that much.
    std::filesystem::resize_file(file, max_source_size + 1);
    EXPECT_EQ(read(file), std::nullopt);
    EXPECT_TRUE(m_log.contains("File too large to read"));
}

TEST(data_url, serves_the_decoded_text) {
    datasource_factory registry;
    const auto read = [&](const char* text) { return read_with(read_data_from_url, url(text), &registry); };
    EXPECT_EQ(read("data:,hello%20world"), "hello world");
    EXPECT_EQ(read("data:,a%00b"), "a\0b"s);
    // Percent escapes are decoded, but base64 text is served as it stands.
    EXPECT_EQ(read("data:text/plain;base64,aGk="), "aGk=");
    EXPECT_EQ(read("data:,"), "");
}

/// Doubles every byte, taking one at a time.
class doubling_filter : public filter_datasource_impl {
public:
    using filter_datasource_impl::filter_datasource_impl;

private:
    // Returns how many input bytes it used, so the base class calls again for the rest. It reads
    // the first byte without looking at the length and so counts on getting at least one.
    unsigned long _process(char* data, unsigned long) override {
        output().append(std::string(2, *data).data(), 2);
        return 1;
    }
};

/// Stacks a `Filter` on an `Input`.
template <class Input, class Filter>
struct filter_finder : raw_filter_finder {
    // typeid compares the exact class: a doubling_filter does not count as the
    // filter_datasource_impl it derives from, so the doubler never stacks on itself. Returning src
    // unchanged means that the filter does not apply.
    datasource* new_raw_filter(const url&, datasource* src) override {
        return typeid(*src) == typeid(Input) ? new Filter(src) : src;
    }
};

TEST(raw_filter, applies_to_the_output_of_a_later_one) {
    filter_finder<filter_datasource_impl, doubling_filter> doubler;
    filter_finder<mem_datasource, filter_datasource_impl> copier;
    datasource_factory registry;
    // The doubler is asked first and declines the bare mem_datasource; then the copier wraps it.
    // The expected "aabbcc" comes about only if the doubler is asked again after that, as a single
    // pass would give "abc".
    registry.add_raw_filter(&doubler);
    registry.add_raw_filter(&copier);
    const test::log_capture quiet;
    EXPECT_EQ(read_with(read_data_from_url, url("data:,abc"), &registry), "aabbcc");
    EXPECT_EQ(read_with(read_data_from_url, url("data:,"), &registry), "");
}

// For the thread sanitizer: sources open on other threads while factories and filters are added.
TEST(raw_filter, and_factories_may_be_added_while_other_threads_open_sources) {
    struct declining_factory : raw_datasource_factory {
        datasource* new_raw_datasource(const url&) override { return nullptr; }
    };
    // The registry is given plain pointers to these, so they are declared before it and outlive
    // it.
    std::vector<filter_finder<doubling_filter, doubling_filter>> idle(100);  // which never apply
    datasource_factory registry;
    std::atomic<int> read = 0;
    std::atomic<bool> adding = true;
    std::vector<std::jthread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            // Reading goes on while anything is being added and until 100 reads have succeeded,
            // however fast the adding was.
            while (adding || read < 100)
                if (read_with(read_data_from_url, url("data:,abc"), &registry) == "abc") ++read;
        });
    for (auto& filter : idle) {
        registry.add_raw_factory(new declining_factory);
        registry.add_raw_filter(&filter);
    }
    adding = false;
    // Destroying the threads joins them, so the count is final when it is checked.
    readers.clear();
    EXPECT_GE(read, 100);
}

TEST(raw_filter, drops_the_waiting_callback_and_its_source_when_stopped) {
    test::manual_clock clock;
    test::manual_event_processor processor(clock);
    const auto source = lib::make_ref<mem_datasource>("abc");
    // The filter takes over a reference of its own, and the test keeps the other one to count
    // with.
    const auto filter = lib::make_ref<filter_datasource_impl>(lib::retain(source.get()).detach());
    filter->start(&processor, lib::make_event([] { ADD_FAILURE() << "called back after stop"; }));
    filter->stop();
    // Would deliver a callback that stop() had left in the queue.
    processor.advance(0);
    EXPECT_TRUE(filter->end_of_file());
    // One reference is the test's own: the filter has let go of its source, and no pending
    // callback holds the filter any longer.
    EXPECT_EQ(source->get_ref_count(), 1);
    EXPECT_EQ(filter->get_ref_count(), 1);
}

/// Keeps its client waiting until the test lets one more byte through.
struct dripping_source : mem_datasource {
    using mem_datasource::mem_datasource;
    // A true result from hold() would mean that a client was waiting already, that is, a second
    // request before the first was answered.
    void start(lib::event_processor* evp, lib::event* callback) override { EXPECT_FALSE(client.hold(evp, callback)); }
    void stop() override { client.withdraw(); }
    // Shows one byte at a time, however many are left.
    int size() const override { return std::min(mem_datasource::size(), 1); }

    client_callback client;
};

TEST(raw_filter, has_one_request_at_a_time_out_with_a_slow_source) {
    test::manual_clock clock;
    test::manual_event_processor processor(clock);
    // The inner filter takes over this reference and the outer one takes over the inner. The plain
    // pointer is good as long as they keep the source.
    auto* const source = new dripping_source("abc");
    const auto filter = lib::make_ref<filter_datasource_impl>(new filter_datasource_impl(source));

    std::string received;
    // Each event gets a copy of this function, whose body still refers to the original, so that
    // must outlive all pending events. The first call finds nothing to read and just sends the
    // first request.
    const std::function<void()> read_on = [&] {
        received.append(filter->get_read_ptr(), filter->size());
        filter->readdone(filter->size());
        if (!filter->end_of_file()) filter->start(&processor, lib::make_event(read_on));
    };
    read_on();
    // One post lets one byte through, and it must pass both filters at once instead of waiting
    // there for more.
    for (const char* expected : {"a", "ab", "abc"}) {
        source->client.post();
        processor.advance(0);
        EXPECT_EQ(received, expected);
    }
    EXPECT_TRUE(filter->end_of_file());
    filter->stop();
}

/// Serves every URL from one source, whose references the test can count.
struct one_source_factory : raw_datasource_factory {
    // Hands out an additional reference, so the count is 1 at rest and 2 while one client has the
    // source open.
    datasource* new_raw_datasource(const url&) override { return lib::retain(source.get()).detach(); }

    lib::ref_ptr<datasource> source = lib::make_ref<mem_datasource>("samples");
};

/// Takes any bytes for 8 kHz samples.
struct telephone_parser : audio_parser_finder {
    // Changes the label on the source and returns the same object, which leaves the reference
    // count as it was.
    audio_datasource* new_audio_parser(const url&, const audio_format_choices&, audio_datasource* src) override {
        src->get_audio_format() = {8000, 1, 16};
        return src;
    }
};

// Claims the wanted format without touching a sample, which is enough for a test that looks at the
// rate alone.
struct relabelling_filter : audio_filter_finder {
    audio_datasource* new_audio_filter(audio_datasource* src, const audio_format_choices& fmts) override {
        src->get_audio_format() = fmts.best();
        return src;
    }
};

TEST(datasource_factory, parses_and_converts_sound_without_leaking_its_bytes) {
    const test::log_capture log;
    datasource_factory registry;
    // The registry takes over the factory; this pointer remains for looking at the source's count.
    auto* bytes = new one_source_factory;
    registry.add_raw_factory(bytes);
    const auto rate_when_asking_for = [&](int rate) {
        const auto sound = lib::adopt(registry.new_audio_datasource(url("data:,"), {rate, 1, 16}, 0, no_clip_end));
        // When opening fails for want of a parser or converter, the bytes are already open, and
        // the registry has to release them.
        EXPECT_EQ(bytes->source->get_ref_count(), sound ? 2 : 1);
        return sound ? sound->get_audio_format().samplerate : 0;
    };

    // The chain is completed step by step: no parser gives 0, a parser gives 8000 but not 44100,
    // and a converter then gives 44100.
    EXPECT_EQ(rate_when_asking_for(8000), 0);
    EXPECT_TRUE(log.contains("data:,: Cannot open, no compatible parser"));
    registry.add_audio_parser_finder(new telephone_parser);
    EXPECT_EQ(rate_when_asking_for(8000), 8000);
    EXPECT_EQ(rate_when_asking_for(44100), 0);
    EXPECT_TRUE(log.contains("Cannot open, cannot find conversion filter"));
    registry.add_audio_filter_finder(new relabelling_filter);
    EXPECT_EQ(rate_when_asking_for(44100), 44100);
    EXPECT_EQ(bytes->source->get_ref_count(), 1);

    EXPECT_EQ(registry.new_video_datasource(url("data:,"), 0, no_clip_end), nullptr);
    EXPECT_TRUE(log.contains("Cannot open, not supported by any video datasource"));
}

TEST(datasource_factory, opens_no_local_file_for_a_document_from_elsewhere) {
    const test::temp_folder folder;
    const url file = url::from_filename(folder.write("secret.txt", "secret"));
    datasource_factory registry;
    auto* bytes = new one_source_factory;
    registry.add_raw_factory(create_posix_datasource_factory());
    // This factory would serve any URL, so a null result below shows that the refusal does not
    // depend on the factories.
    registry.add_raw_factory(bytes);
    registry.add_audio_parser_finder(new telephone_parser);

    const test::log_capture log;
    const url barred = file.named_by(url("http://h/d.smil"));
    EXPECT_EQ(registry.new_raw_datasource(barred), nullptr);
    EXPECT_EQ(registry.new_audio_datasource(barred, {8000, 1, 16}, 0, no_clip_end), nullptr);
    EXPECT_EQ(registry.new_video_datasource(barred, 0, no_clip_end), nullptr);
    EXPECT_EQ(bytes->source->get_ref_count(), 1);
    EXPECT_EQ(log.count("ERROR\t" + repr(file) + ": Cannot open a local file for a document from elsewhere\n"), 3)
        << log.text();
    // Three lines for three calls: no second message about an unsupported source follows the
    // refusal.
    EXPECT_EQ(log.count("\n"), 3);

    // Named by a local document, the same file opens. The POSIX factory was added first, so its
    // content comes back and not "samples".
    EXPECT_EQ(read_with(read_data_from_url, file.named_by(url("file:///d.smil")), &registry), "secret");
}

/// Gives its bytes, and then keeps its client waiting for ever, as a server that falls silent.
struct falling_silent_source : mem_datasource {
    using mem_datasource::mem_datasource;
    void start(lib::event_processor* evp, lib::event* callback) override {
        // While bytes are unread, the base class answers as usual. After that the callback is held
        // and never posted, and as end_of_file() stays false, the reader has to give up by itself.
        if (mem_datasource::size() > 0) return mem_datasource::start(evp, callback);
        const lib::scoped_lock lock(m_lock);
        client.hold(evp, callback);
    }
    bool end_of_file() override { return false; }
    void stop() override {
        const lib::scoped_lock lock(m_lock);
        client.withdraw();
        ++stops;
    }

    lib::critical_section m_lock;
    client_callback client;
    int stops = 0;
};

TEST(whole_source_reader, fails_on_a_source_that_falls_silent_and_stops_it_once) {
    const test::log_capture log;
    datasource_factory registry;
    auto* const factory = new one_source_factory;
    registry.add_raw_factory(factory);
    const auto source = lib::make_ref<falling_silent_source>("<smil>");
    factory->source = source;
    const url location("http://h/d.smil");

    // The limits are global, so they are set back right after the read.
    set_read_limits({.silence = std::chrono::milliseconds(100)});
    EXPECT_EQ(read_with(read_data_from_url, location, &registry), std::nullopt);
    set_read_limits({});
    // With no failure recorded, the default one fails the comparison instead of throwing. The
    // bytes that did arrive are not returned as a result.
    EXPECT_EQ(take_read_failure(location).value_or(read_failure{}).reason, "No data for 100 ms");
    EXPECT_FALSE(source->client.is_waiting());
    EXPECT_EQ(source->stops, 1);
}

TEST(audio_format_choices, judges_by_name_or_else_by_all_three_numbers) {
    audio_format_choices choices(44100, 2, 16);
    EXPECT_TRUE(choices.contains({44100, 2, 16}));
    EXPECT_FALSE(choices.contains({44100, 1, 16}));
    // Widens one of the three sets: a format fits when its rate, channels and bits are each among
    // the choices.
    choices.add_channels(1);
    EXPECT_TRUE(choices.contains({44100, 1, 16}));

    audio_format named(44100, 2, 16);
    // Once a format has a name, matching numbers no longer help. Even choices made from this
    // format refuse it, whereas choices that state nothing accept it.
    named.name = "unknown";
    EXPECT_FALSE(choices.contains(named));
    EXPECT_FALSE(audio_format_choices(named).contains(named));
    EXPECT_TRUE(audio_format_choices().contains(named));
}

}  // namespace
}  // namespace velmora::net
