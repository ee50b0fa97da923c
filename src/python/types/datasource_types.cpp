/*
 * Lets Python use byte and packet sources and the factories and finders that make them, and lets
 * Python classes implement them. Calls from Python go through the method tables to the native
 * classes. Calls from native code to a Python implementation go through the bridges, which forward
 * by method name and hand a returned source over to the native caller. The source bridges also
 * keep two flags that turn a failure in Python into an ordinary end of data, so that a consumer
 * waiting for its callback is still woken.
 */
#include "python/types/types.h"
#include "velmora/net/datasource_factory.h"

#include <atomic>
#include <stdexcept>

namespace velmora::python {
namespace {

using namespace net;
using lib::event;
using lib::event_processor;

/// What sources of bytes and of packets share. Their data has no Python form. Their owners share one bridge to a
/// Python object, which the last of them deletes.
///
/// A consumer waits for its callback, and asks again until the end has come. So once the Python object has failed to
/// answer, or its data has been asked for, the next `start` finds the source at its end.
template <class Source>
struct source_bridge : Source, lib::ref_counted_obj, cpppybridge {
    // A start that Python accepts leaves posting `callback` to the Python side. Otherwise the
    // bridge posts it with no delay. `m_ended` is set before the event is added, since the
    // consumer may run at once and ask `end_of_file`, which must already be true.
    void start(event_processor* evp, event* callback) override {
        if (!m_failed && !start_in_python(evp, callback)) return;
        m_ended = true;
        evp->add_event(callback, 0, lib::ep_med);
    }
    // Forwarded whatever the flags say, so a Python object that failed earlier is still told to
    // stop.
    void stop() override { call(__func__); }
    // The flag is tested first, so a source that has ended answers without entering Python.
    bool end_of_file() override { return m_ended || ask<bool>(__func__); }

protected:
    bool has_ended() const { return m_ended; }

    // A missing answer becomes the empty value of `Result` and sets `m_failed`. If Python raises
    // in `size`, for example, the caller gets 0 now, and the next `start` skips Python, sets
    // `m_ended` and posts the callback.
    template <class Result>
    Result ask(const char* operation) const {
        const std::optional<Result> answer = attempt<Result>(operation);
        return answer ? *answer : fail<Result>();
    }

    // Only records the failure. The source does not count as ended until `start` runs again,
    // because that is where the consumer's next callback is at hand to be posted. `{}` gives
    // false, 0 or a null pointer for the simple results.
    template <class Result>
    Result fail() const {
        m_failed = true;
        return {};
    }

private:
    /// True when the call has failed and left `callback` unposted.
    bool start_in_python(event_processor* evp, event* callback) {
        // Held for the whole function, as the wrapper made below is used and released in it. When
        // Python cannot be entered, nothing has seen `callback`, so `start` may post it.
        const python_entry entry;
        if (!entry) return true;
        // An event deleted earlier may have had the same address. Its noted owner has to be
        // forgotten before the wrapper is made, or this event would seem to be owned already.
        note_new(callback);
        // Kept in a local so that, after a failed call, the same wrapper can show what Python did
        // with the event.
        const object argument = to_python(callback);
        if (attempt<ignored>("start", evp, argument)) return false;
        // Set even if the event turns out to have been passed on, so the next `start` does not ask
        // Python again.
        m_failed = true;
        // Decides whether the event is still free to post. If Python raised before giving it away,
        // `take_over` finds no owner and returns true, and `start` posts it. If Python first added
        // it to an event processor and then raised, `take_over` returns false, and posting it here
        // would schedule one event twice. An argument that is not a wrapper has no such record,
        // and counts as unposted.
        return !as_wrapper(argument.get()) || take_over(argument.get(), *class_of<event>);
    }

    // Mutable because `ask` and `fail` are const, as they serve const queries such as `size`. The
    // flags are separate so that a failure in the middle of reading takes effect only at the next
    // `start`. Nothing here clears either of them.
    mutable std::atomic<bool> m_failed = false;
    std::atomic<bool> m_ended = false;
};

// Checks the count that Python passes before the native source moves its read position. With 100
// bytes held, 0 to 100 are accepted, while -1 and 101 raise.
void readdone(datasource& self, int len) {
    if (len < 0 || len > self.size()) throw std::invalid_argument("the source does not hold that many bytes");
    self.readdone(len);
}

// The number in `takes(1)` counts parameters from zero, so it means `callback` and not `evp`. It
// has to change if the parameters are reordered.
constexpr method_def datasource_methods[] = {
    method<&datasource::start, takes(1)>("start", "(event_processor* evp, event* callback) -> None"),
    method<&datasource::stop>("stop", "() -> None"),
    method<&datasource::end_of_file>("end_of_file", "() -> (bool _rv)"),
    method<&datasource::size>("size", "() -> (int _rv)"),
    method<readdone>("readdone", "(int len) -> None"),
};

// A Python source can report a size but cannot supply the bytes. Asking for them gives null and
// marks the source as failed. After the following `start`, `size` is 0 without a call to Python,
// which agrees with `end_of_file` being true.
struct datasource_bridge : source_bridge<datasource> {
    char* get_read_ptr() override { return fail<char*>(); }
    int size() const override { return has_ended() ? 0 : ask<int>(__func__); }
    void readdone(int len) override { call(__func__, len); }
};

constexpr method_def pkt_datasource_methods[] = {
    method<&pkt_datasource::start, takes(1)>("start", "(event_processor* evp, event* callback) -> None"),
    method<&pkt_datasource::stop>("stop", "() -> None"),
    method<&pkt_datasource::end_of_file>("end_of_file", "() -> (bool _rv)"),
};

// Asking for a packet gives an empty one and marks the source as failed, so the consumer meets the
// end after its next `start`.
struct pkt_datasource_bridge : source_bridge<pkt_datasource> {
    ts_packet_t get_ts_packet_t() override { return fail<ts_packet_t>(); }
};

// The registry has the three methods of its bases under the same names.
constexpr const char* new_raw_signature = "(url url) -> (datasource* _rv)";
constexpr const char* new_audio_signature =
    "(url url, audio_format_choices fmt, timestamp_t clip_begin, timestamp_t clip_end) -> (audio_datasource* _rv)";
constexpr const char* new_video_signature =
    "(url url, timestamp_t clip_begin, timestamp_t clip_end) -> (video_datasource* _rv)";

// Parameter numbers count from zero here too. `clip_begin` is number 2 in the audio signature,
// after `url` and `fmt`, but number 1 in the video signature, which has no `fmt`.
constexpr method_def datasource_factory_methods[] = {
    method<&datasource_factory::new_raw_datasource>("new_raw_datasource", new_raw_signature),
    method<&datasource_factory::new_audio_datasource, non_negative(2)>("new_audio_datasource", new_audio_signature),
    method<&datasource_factory::new_video_datasource, non_negative(1)>("new_video_datasource", new_video_signature),
    method<&datasource_factory::new_audio_filter>(
        "new_audio_filter", "(url url, audio_format_choices fmt, audio_datasource* ds) -> (audio_datasource* _rv)"),
    method<&datasource_factory::add_raw_factory, takes(0)>("add_raw_factory", "(raw_datasource_factory* df) -> None"),
    method<&datasource_factory::add_audio_factory, takes(0)>("add_audio_factory",
                                                             "(audio_datasource_factory* df) -> None"),
    method<&datasource_factory::add_audio_parser_finder, takes(0)>("add_audio_parser_finder",
                                                                   "(audio_parser_finder* df) -> None"),
    method<&datasource_factory::add_audio_filter_finder, takes(0)>("add_audio_filter_finder",
                                                                   "(audio_filter_finder* df) -> None"),
    method<&datasource_factory::add_audio_decoder_finder>("add_audio_decoder_finder",
                                                          "(audio_decoder_finder* df) -> None"),
    method<&datasource_factory::add_video_factory, takes(0)>("add_video_factory",
                                                             "(video_datasource_factory* df) -> None"),
};

constexpr method_def raw_factory_methods[] = {
    method<&raw_datasource_factory::new_raw_datasource>("new_raw_datasource", new_raw_signature),
};

// `__func__` is the name looked up on the Python object, so the override must be spelled like the
// entry in the method table. Reading the result as `owned` passes it through `hand_over`, which
// refuses a native object that already has an owner, because the caller will delete what it gets.
// The receiver stays null, as the bridge does not know who that will be.
struct raw_factory_bridge : raw_datasource_factory, cpppybridge {
    datasource* new_raw_datasource(const url& location) override { return call<owned<datasource>>(__func__, location); }
};

constexpr method_def audio_factory_methods[] = {
    method<&audio_datasource_factory::new_audio_datasource, non_negative(2)>("new_audio_datasource",
                                                                             new_audio_signature),
};

// `fmt` reaches Python as a copy, so an implementation that adds formats to it does not change the
// caller's choices.
struct audio_factory_bridge : audio_datasource_factory, cpppybridge {
    audio_datasource* new_audio_datasource(const url& location, const audio_format_choices& fmt, timestamp_t clip_begin,
                                           timestamp_t clip_end) override {
        return call<owned<audio_datasource>>(__func__, location, fmt, clip_begin, clip_end);
    }
};

constexpr method_def pkt_audio_factory_methods[] = {
    method<&pkt_audio_datasource_factory::new_pkt_audio_datasource, non_negative(2)>(
        "new_pkt_audio_datasource", "(url url, audio_format_choices fmt, timestamp_t clip_begin, timestamp_t clip_end) "
                                    "-> (pkt_audio_datasource* _rv)"),
};

struct pkt_audio_factory_bridge : pkt_audio_datasource_factory, cpppybridge {
    pkt_audio_datasource* new_pkt_audio_datasource(const url& location, const audio_format_choices& fmt,
                                                   timestamp_t clip_begin, timestamp_t clip_end) override {
        return call<owned<pkt_audio_datasource>>(__func__, location, fmt, clip_begin, clip_end);
    }
};

constexpr method_def video_factory_methods[] = {
    method<&video_datasource_factory::new_video_datasource, non_negative(1)>("new_video_datasource",
                                                                             new_video_signature),
};

struct video_factory_bridge : video_datasource_factory, cpppybridge {
    video_datasource* new_video_datasource(const url& location, timestamp_t clip_begin, timestamp_t clip_end) override {
        return call<owned<video_datasource>>(__func__, location, clip_begin, clip_end);
    }
};

constexpr method_def parser_finder_methods[] = {
    method<&audio_parser_finder::new_audio_parser>(
        "new_audio_parser", "(url url, audio_format_choices hint, audio_datasource* src) -> (audio_datasource* _rv)"),
};

// `src` is passed as a plain pointer and arrives as `None` when null. Only the result is read as
// `owned`.
struct parser_finder_bridge : audio_parser_finder, cpppybridge {
    audio_datasource* new_audio_parser(const url& location, const audio_format_choices& hint,
                                       audio_datasource* src) override {
        return call<owned<audio_datasource>>(__func__, location, hint, src);
    }
};

constexpr method_def filter_finder_methods[] = {
    method<&audio_filter_finder::new_audio_filter>(
        "new_audio_filter", "(audio_datasource* src, audio_format_choices fmts) -> (audio_datasource* _rv)"),
};

// The source comes first here and there is no `url`, unlike `new_audio_filter` of the registry,
// which takes `url`, `fmt` and `ds`. The arguments must be forwarded in the finder's own order.
struct filter_finder_bridge : audio_filter_finder, cpppybridge {
    audio_datasource* new_audio_filter(audio_datasource* src, const audio_format_choices& fmts) override {
        return call<owned<audio_datasource>>(__func__, src, fmts);
    }
};

constexpr method_def decoder_finder_methods[] = {
    method<&audio_decoder_finder::new_audio_decoder>(
        "new_audio_decoder", "(pkt_audio_datasource* src, audio_format_choices fmts) -> (audio_datasource* _rv)"),
};

// Takes a source of packets and returns a source of audio bytes, so the result is checked against
// a different class from that of `src`.
struct decoder_finder_bridge : audio_decoder_finder, cpppybridge {
    audio_datasource* new_audio_decoder(pkt_audio_datasource* src, const audio_format_choices& fmts) override {
        return call<owned<audio_datasource>>(__func__, src, fmts);
    }
};

}  // namespace

// The order matters: `datasource` and `pkt_datasource` are registered before the audio classes
// that name them as bases. Types added with `add_interface` get a bridge, through which Python
// classes can implement them.
void add_datasource_types(PyObject* module) {
    add_interface<datasource, datasource_bridge>(module, "datasource", datasource_methods);
    add_interface<pkt_datasource, pkt_datasource_bridge>(module, "pkt_datasource", pkt_datasource_methods);
    add_class<audio_datasource, datasource>(module, "audio_datasource").unwraps_as_base = true;
    add_class<pkt_audio_datasource, pkt_datasource>(module, "pkt_audio_datasource").unwraps_as_base = true;
    // Has no methods of its own here, so Python can only receive such a source and pass it on.
    add_class<video_datasource>(module, "video_datasource");
    wrapped_class& registry = add_class<datasource_factory>(module, "datasource_factory", datasource_factory_methods);
    // The one class in this function that is given a constructor, which takes no arguments.
    registry.constructors = {constructor<make<datasource_factory>>};
    add_interface<raw_datasource_factory, raw_factory_bridge>(module, "raw_datasource_factory", raw_factory_methods);
    add_interface<audio_datasource_factory, audio_factory_bridge>(module, "audio_datasource_factory",
                                                                  audio_factory_methods);
    add_interface<pkt_audio_datasource_factory, pkt_audio_factory_bridge>(module, "pkt_audio_datasource_factory",
                                                                          pkt_audio_factory_methods);
    add_interface<video_datasource_factory, video_factory_bridge>(module, "video_datasource_factory",
                                                                  video_factory_methods);
    add_interface<audio_parser_finder, parser_finder_bridge>(module, "audio_parser_finder", parser_finder_methods);
    add_interface<audio_filter_finder, filter_finder_bridge>(module, "audio_filter_finder", filter_finder_methods);
    add_interface<audio_decoder_finder, decoder_finder_bridge>(module, "audio_decoder_finder", decoder_finder_methods);
}

}  // namespace velmora::python
