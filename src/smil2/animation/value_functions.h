#pragma once

#include "smil2/animation/animated_values.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

// The value of an animation as a function of time. Times are milliseconds; the indefinite and the unresolved duration
// count as the very long ones that their numbers make them.

namespace velmora::smil2 {

/// One pass of an animation, and how time runs through it.
struct animation_pass {
    int m_dur = 0;  ///< Not negative. With auto-reverse, of the way out.
    double m_accelerate = 0;
    double m_decelerate = 0;
    bool m_auto_reverse = false;

    /// The moment of the pass, from 0 to `m_dur`, that shows at time `t`.
    int key_time(int t) const;
};

/// Values at key times. Each builder needs at least one value; of two that fall on one millisecond the later stays.
template <class T>
class key_map : public animation_pass {
public:
    using value_type = T;

protected:
    /// Puts value `i` at `key_of(i)`. The keys start at 0 and never fall.
    template <class KeyOf>
    void build(int dur, const std::vector<T>& values, KeyOf key_of) {
        assert(dur >= 0 && !values.empty());
        m_dur = dur;
        m_ktv.clear();
        m_ktv.reserve(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int key = static_cast<int>(key_of(i));
            const auto place = std::ranges::lower_bound(m_ktv, key, {}, &key_value::first);
            if (place != m_ktv.end() && place->first == key)
                place->second = values[i];
            else
                m_ktv.insert(place, {key, values[i]});
        }
    }

    /// The last key at or before `k`, and the one after it or the end.
    auto around(int k) const {
        const auto next = std::ranges::upper_bound(m_ktv, k, {}, &key_value::first);
        return std::pair{std::prev(next), next};
    }

    void build_in_steps(int dur, const std::vector<T>& values, std::size_t steps) {
        build(dur, values, [=](std::size_t i) { return i * dur / std::max<std::size_t>(steps, 1); });
    }

    void build_at_fractions(int dur, const std::vector<T>& values, const std::vector<double>& fractions) {
        assert(fractions.size() == values.size() && fractions.front() == 0 && fractions.back() <= 1);
        build(dur, values, [&](std::size_t i) { return std::floor(dur * fractions[i] + 0.5); });
    }

    using key_value = std::pair<int, T>;
    /// In the order of the keys, each once. A tick reads it for every animation, so it lies in one block.
    std::vector<key_value> m_ktv;
};

/// Each value holds until the next key.
template <class T>
class discrete_map_f : public key_map<T> {
public:
    void init(int dur, const std::vector<T>& values) { this->build_in_steps(dur, values, values.size()); }

    /// `key_times` has a rising fraction of `dur` for each value, starting at 0.
    void init(int dur, const std::vector<T>& values, const std::vector<double>& key_times) {
        this->build_at_fractions(dur, values, key_times);
    }

    T at(int t) const {
        assert(!this->m_ktv.empty());
        return this->around(this->key_time(t)).first->second;
    }
};

/// Values are interpolated between the keys.
template <class T>
class linear_map_f : public key_map<T> {
public:
    void init(int dur, const std::vector<T>& values) { this->build_in_steps(dur, values, values.size() - 1); }

    /// `key_times` has a rising fraction of `dur` for each value, from 0 to 1.
    void init(int dur, const std::vector<T>& values, const std::vector<double>& key_times) {
        if (values.size() <= 2) return init(dur, values);
        this->build_at_fractions(dur, values, key_times);
    }

    /// Spaces the keys so that the value changes at an even speed; evenly, when the values have no distance.
    void paced_init(int dur, const std::vector<T>& values) {
        std::vector<double> covered{0};
        for (std::size_t i = 1; i < values.size(); ++i)
            covered.push_back(covered.back() + dist(values[i - 1], values[i]));
        const double total = covered.back();
        if (values.size() <= 2 || !std::isfinite(total * dur)) return init(dur, values);
        if (total == 0) return init(dur, {values.front()});
        this->build(dur, values, [&](std::size_t i) { return std::floor(dur * covered[i] / total + 0.5); });
    }

    T at(int t) const {
        assert(!this->m_ktv.empty());
        const int k = this->key_time(t);
        const auto [at, next] = this->around(k);
        const auto& [key, value] = *at;
        if (next == this->m_ktv.end()) return value;
        return interpolate(value, next->second, k - key, next->first - key);
    }
};

/// Blends from the underlying value to `m_to`. A dimension of another kind than its target holds until the end.
template <class T>
struct underlying_to_f : animation_pass {
    using value_type = T;

    T at(int t, const T& underlying) const {
        const int k = key_time(t);
        if (k == m_dur) return m_to;
        return combine(underlying, m_to,
                       [k, d = m_dur](auto from, auto to) { return from * (d - k) / d + to * k / d; });
    }

    T m_to{};
};

/// Repeats the pass `F` over an active duration, accumulates it if asked to, and then holds its last value.
template <class F>
class animate_f {
public:
    using value_type = typename F::value_type;

    animate_f(F f, int simple_dur, int active_dur, bool accumulate)
        : m_f(std::move(f)), m_sd(std::min(simple_dur, active_dur)), m_ad(active_dur), m_accumulate(accumulate) {}

    /// `t` counts from the begin of the interval. `underlying` is passed on to an `underlying_to_f`.
    template <class... Underlying>
    value_type at(int t, const Underlying&... underlying) const {
        return sample(std::min(t, m_ad), t >= m_ad, underlying...);
    }

    /// The same for an animation that has ended at `t`: between two passes it shows the end of the first.
    template <class... Underlying>
    value_type frozen_at(int t, const Underlying&... underlying) const {
        return sample(std::min(t, m_ad), t > 0, underlying...);
    }

private:
    template <class... Underlying>
    value_type sample(int t, bool ended, const Underlying&... underlying) const {
        const auto f = [&](int x) { return m_f.at(x, underlying...); };
        if (m_sd <= 0) return f(m_f.m_dur);
        const int passes = m_accumulate ? t / m_sd : 0;
        const int rest = t % m_sd;
        if (ended && rest == 0) return passes > 1 ? scaled(f(m_sd), passes) : f(m_sd);
        return passes > 0 ? sum(scaled(f(m_sd), passes), f(rest)) : f(rest);
    }

    F m_f;
    int m_sd;
    int m_ad;
    bool m_accumulate;
};

/// Adds 21 points, y by x, of the easing curve whose control points are the four numbers x1, y1, x2, y2 at `p`.
void create_bezier_map(const double* p, std::map<double, double>& curve);

}  // namespace velmora::smil2
