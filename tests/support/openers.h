#pragma once

#include "net/io_opener.h"
#include "velmora/lib/locks.h"

#include <deque>
#include <string>
#include <vector>

namespace velmora::test {

/// Opens at once, inside the step that asks, as a presentation on a manual clock needs.
class instant_opener final : public net::io_opener {
public:
    void open(const std::string&, std::shared_ptr<net::io_interrupt> interrupt, call open, call,
              net::opening_urgency = net::opening_urgency::begun) override {
        const net::io_interrupt::scope interruptible(*interrupt);
        open();
    }
    void hasten(const net::io_interrupt*) override {}
    void finish() override {}
};

/// Opens only when the test says so, on the test's thread, in the order in which the openings came, whatever their
/// urgency. Any thread.
class manual_opener final : public net::io_opener {
public:
    void open(const std::string& origin, std::shared_ptr<net::io_interrupt> interrupt, call open, call deliver,
              net::opening_urgency urgency = net::opening_urgency::begun) override {
        const lib::scoped_lock lock(m_lock);
        m_waiting.push_back({origin, std::move(interrupt), urgency, std::move(open), std::move(deliver)});
    }

    void hasten(const net::io_interrupt* interrupt) override {
        const lib::scoped_lock lock(m_lock);
        for (opening& o : m_waiting)
            if (o.interrupt.get() == interrupt) o.urgency = net::opening_urgency::begun;
    }

    /// Drops what waits.
    void finish() override {
        const lib::scoped_lock lock(m_lock);
        m_waiting.clear();
    }

    /// Runs the opening that has waited longest, or with `latest` the one that came last, if there is one, and says
    /// whether there was.
    bool open_next(bool latest = false) {
        opening next;
        {
            const lib::scoped_lock lock(m_lock);
            if (m_waiting.empty()) return false;
            next = std::move(latest ? m_waiting.back() : m_waiting.front());
            latest ? m_waiting.pop_back() : m_waiting.pop_front();
        }
        {
            const net::io_interrupt::scope interruptible(*next.interrupt);
            next.open();
        }
        next.deliver();
        return true;
    }

    int waiting() const {
        const lib::scoped_lock lock(m_lock);
        return static_cast<int>(m_waiting.size());
    }

    /// For each opening that waits, in the order in which they came, "begun" or "prefetch".
    std::vector<std::string> urgencies() const {
        const lib::scoped_lock lock(m_lock);
        std::vector<std::string> all;
        for (const opening& o : m_waiting)
            all.push_back(o.urgency == net::opening_urgency::begun ? "begun" : "prefetch");
        return all;
    }

    /// The origins of the openings that wait, in the order in which they came.
    std::vector<std::string> origins() const {
        const lib::scoped_lock lock(m_lock);
        std::vector<std::string> all;
        for (const opening& o : m_waiting) all.push_back(o.origin);
        return all;
    }

private:
    struct opening {
        std::string origin;
        std::shared_ptr<net::io_interrupt> interrupt;
        net::opening_urgency urgency = net::opening_urgency::begun;
        call open;
        call deliver;
    };

    mutable lib::critical_section m_lock;
    std::deque<opening> m_waiting;
};

}  // namespace velmora::test
