#pragma once

#include "velmora/lib/logger.h"
#include "velmora/net/client_callback.h"
#include "velmora/net/datasource.h"

#include <memory>
#include <utility>

namespace velmora::net {

/// A stage of a media chain: an `Interface` that works on what a `Source` delivers. It has no thread; its passes run on
/// the client's event processor, and call the source under the stage's lock.
///
/// A subclass calls `stop` in its destructor.
template <class Interface, class Source>
class chained_datasource : public Interface, public virtual lib::ref_counted_obj {
public:
    /// Stops and releases the source. The stream has ended from then on, and has no clip and no known duration.
    void stop() override {
        std::unique_ptr<lib::event> withdrawn;
        lib::ref_ptr<Source> src;
        {
            const lib::scoped_lock lock(m_lock);
            withdrawn = m_client.withdraw();
            src = std::move(m_src);
            close();
        }
        if (!src) return;
        src->stop();
        if (const long count = src.detach()->release())
            lib::logger::get_logger()->debug("%s::stop(%p): m_src refcount=%ld", m_name, static_cast<void*>(this),
                                             count);
    }

    void read_ahead(timestamp_t clip_begin) override {
        const lib::scoped_lock lock(m_lock);
        if (!m_src) return;
        if (clip_begin != m_src->get_clip_begin()) restart();
        m_src->read_ahead(clip_begin);
    }

    /// `time` counts from the clip begin. Nothing from before the call comes out after it.
    void seek(timestamp_t time) override {
        const lib::scoped_lock lock(m_lock);
        if (!m_src) return;
        m_position = time;
        restart();
        m_src->seek(time);
    }

    timestamp_t get_clip_end() override { return ask(&Source::get_clip_end, no_clip_end); }
    timestamp_t get_clip_begin() override { return ask(&Source::get_clip_begin, timestamp_t{0}); }
    timestamp_t get_start_time() override { return ask(&Source::get_start_time, timestamp_t{0}); }
    common::duration get_dur() override { return ask(&Source::get_dur, common::unknown_duration); }

protected:
    /// Takes over the caller's reference to `src`. `name` is the class's, for the log.
    chained_datasource(Source* src, const char* name) : m_src(lib::adopt(src)), m_name(name) {}

    /// One pass over what the source has delivered.
    virtual void process() VELMORA_REQUIRES(m_lock) = 0;
    /// Drops all that has been made or taken in.
    virtual void restart() VELMORA_REQUIRES(m_lock) = 0;
    /// Frees what a stopped stage no longer needs.
    virtual void close() VELMORA_REQUIRES(m_lock) = 0;

    /// The source's answer to `question`, or `otherwise` after `stop`. Takes the lock.
    template <class Question, class Answer>
    Answer ask(Question question, Answer otherwise) {
        const lib::scoped_lock lock(m_lock);
        return m_src ? (m_src.get()->*question)() : otherwise;
    }

    /// The media time from which output is wanted.
    timestamp_t wanted_from() const VELMORA_REQUIRES(m_lock) { return m_src->get_clip_begin() + m_position; }

    /// A callback for the source, which leads to a pass; null while the previous one is still out.
    lib::event* next_pass() VELMORA_REQUIRES(m_lock) {
        if (std::exchange(m_pass_pending, true)) return nullptr;
        return new lib::no_arg_callback<chained_datasource>(this, &chained_datasource::data_avail);
    }

    mutable lib::critical_section m_lock;
    lib::ref_ptr<Source> m_src VELMORA_GUARDED_BY(m_lock);  ///< Null after `stop`.
    client_callback m_client VELMORA_GUARDED_BY(m_lock);

private:
    void data_avail() {
        const lib::scoped_lock lock(m_lock);
        m_pass_pending = false;
        if (m_src) process();
    }

    const char* const m_name;
    timestamp_t m_position VELMORA_GUARDED_BY(m_lock) = 0;  ///< Of the last seek.
    bool m_pass_pending VELMORA_GUARDED_BY(m_lock) = false;
};

}  // namespace velmora::net
