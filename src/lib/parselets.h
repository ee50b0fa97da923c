#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace velmora::lib {

/// A small parser that reads one value from the front of a text. After a success the value is in the `m_result` of
/// the concrete parselet.
template <class Char>
class basic_parselet {
public:
    using const_iterator = typename std::basic_string<Char>::const_iterator;

    virtual ~basic_parselet() = default;

    /// Moves `it` past the match and returns its length, or leaves `it` alone and returns -1.
    virtual int parse(const_iterator& it, const const_iterator& end) = 0;

protected:
    /// The successful end of a `parse` whose match reaches up to `stop`.
    static int consume(const_iterator& it, const_iterator stop) {
        return static_cast<int>(stop - std::exchange(it, stop));
    }
};

using parselet = basic_parselet<char>;

/// Runs `p` from the start of `text`, and returns the length of the match or -1.
inline int parse_prefix(parselet& p, const std::string& text) {
    auto it = text.begin();
    return p.parse(it, text.end());
}

/// The character `C`.
template <char C>
class literal_p : public parselet {
public:
    using result_type = char;

    int parse(const_iterator& it, const const_iterator& end) override {
        if (it == end || *it != C) return -1;
        m_result = *it++;
        return 1;
    }

    result_type m_result = 0;
};

/// A literal text, which must outlive the parselet. Every match is appended to the result.
class literal_cstr_p : public parselet {
public:
    using result_type = std::string;

    explicit literal_cstr_p(const char* literal) : m_literal(literal) {}

    int parse(const_iterator& it, const const_iterator& end) override;

    result_type m_result;

private:
    const char* m_literal;
};

/// One character out of a set.
class delimiter_p : public parselet {
public:
    using result_type = char;

    explicit delimiter_p(std::string characters) : m_characters(std::move(characters)) {}

    int parse(const_iterator& it, const const_iterator& end) override;

    result_type m_result = 0;

private:
    std::string m_characters;
};

/// Decimal digits, without a sign, whose value fits an `int`.
class int_p : public parselet {
public:
    using result_type = int;

    int parse(const_iterator& it, const const_iterator& end) override;

    result_type m_result = 0;
};

/// Any number of digits after a decimal point, as whole thousandths.
class fraction_p : public int_p {
public:
    int parse(const_iterator& it, const const_iterator& end) override;
};

/// The ASCII characters of an XML name.
template <class Char>
struct xml_name_ch {
    constexpr bool operator()(Char c) const {
        const bool is_letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        return is_letter || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == ':';
    }
};

/// One character of the class `First`, then any number of the class `Rest`. Every match is appended to the result.
template <class Char, class First, class Rest>
class name_p : public basic_parselet<Char> {
public:
    using result_type = std::basic_string<Char>;
    using typename basic_parselet<Char>::const_iterator;

    int parse(const_iterator& it, const const_iterator& end) override {
        if (it == end || !First()(*it)) return -1;
        const auto stop = std::find_if_not(it + 1, end, Rest());
        m_result.append(it, stop);
        return this->consume(it, stop);
    }

    result_type m_result;
};

using xml_name_p = name_p<char, xml_name_ch<char>, xml_name_ch<char>>;

/// Any number of matches of `P`, none included. Every match is appended to the result.
template <class P>
class star_p : public parselet {
public:
    using result_type = std::list<typename P::result_type>;

    explicit star_p(P element) : m_element(std::move(element)) {}

    int parse(const_iterator& it, const const_iterator& end) override {
        auto pos = it;
        while (m_element.parse(pos, end) > 0) m_result.push_back(m_element.m_result);
        return consume(it, pos);
    }

    result_type m_result;

private:
    P m_element;
};

template <class P>
star_p<P> make_star(const P& p) {
    return star_p<P>(p);
}

/// The longest match among the alternatives; of equally long ones, the first.
template <class... P>
class or_p : public parselet {
public:
    template <class Value>
    struct record {
        bool matched = false;  ///< Set for the winner alone.
        Value value{};
    };
    using result_type = std::tuple<record<typename P::result_type>...>;

    explicit or_p(P... alternatives) : m_alternatives(std::move(alternatives)...) {}

    int parse(const_iterator& it, const const_iterator& end) override {
        return parse_all(it, end, std::index_sequence_for<P...>());
    }

    result_type m_result;

private:
    template <std::size_t... I>
    int parse_all(const_iterator& it, const const_iterator& end, std::index_sequence<I...>) {
        const auto attempt = [&end](parselet& p, const_iterator pos) { return p.parse(pos, end); };
        const std::array counts{attempt(std::get<I>(m_alternatives), it)...};
        const auto longest = std::max_element(counts.begin(), counts.end());
        if (*longest < 0) return -1;
        m_result = result_type({longest == counts.begin() + I, std::get<I>(m_alternatives).m_result}...);
        return consume(it, it + *longest);
    }

    std::tuple<P...> m_alternatives;
};

template <class P1, class P2>
using or_pair_p = or_p<P1, P2>;

template <class P1, class P2, class P3>
using or_trio_p = or_p<P1, P2, P3>;

template <class P1, class P2, class P3>
or_trio_p<P1, P2, P3> make_or_trio_p(const P1& p1, const P2& p2, const P3& p3) {
    return or_trio_p<P1, P2, P3>(p1, p2, p3);
}

/// A parselet that is put together from others at run time.
class composite_p : public parselet {
public:
    /// Takes ownership of `element`.
    void push_back(parselet* element) { m_elements.emplace_back(element); }

protected:
    std::vector<std::unique_ptr<parselet>> m_elements;
};

/// Every element in turn.
class list_p : public composite_p {
public:
    int parse(const_iterator& it, const const_iterator& end) override;
};

/// The longest match among the elements; of equally long ones, the first. The result is the element that won.
class options_p : public composite_p {
public:
    using result_type = parselet*;

    int parse(const_iterator& it, const const_iterator& end) override;

    result_type m_result = nullptr;
};

}  // namespace velmora::lib
