// Mutates a document as a tree. Changed bytes would nearly always leave XML that is refused at the door.

#include "fuzz/document/element.h"
#include "fuzz/document/vocabulary.h"
#include "fuzz/target.h"
#include "velmora/lib/strings.h"

#include <algorithm>
#include <random>

namespace velmora::fuzz {
namespace {

// Lists the elements, each before its children, and leaves out pieces of text. The pointers hold
// only until a list of children in the tree changes.
void collect(element& top, std::vector<element*>& out) {
    if (top.tag.empty()) return;
    out.push_back(&top);
    for (element& child : top.children) collect(child, out);
}

/// An unknown element counts as a container.
element_words words_for(const element& e) {
    for (const element_words& words : known_elements) {
        const std::vector<std::string_view> tags = lib::split_trim(words.tags, '|');
        if (std::ranges::find(tags, e.tag) != tags.end()) return words;
    }
    return {container, "par", timed};
}

// The mutation works in place and needs room to grow: 3 bytes are given 19, and the text is then
// cut to the size that is returned.
void mutate_bytes(std::string& text) {
    const std::size_t size = text.size();
    text.resize(size + 16);
    text.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(text.data()), size, text.size()));
}

// Changes a tree by picking elements and words at random, with its own choices drawn from the
// seed. Kinds are bit masks: a child fits where its kinds overlap with those that the parent
// takes.
class mutator {
public:
    explicit mutator(unsigned int seed) : m_random(seed) {}

    bool one_in(std::size_t n) { return below(n) == 0; }

    void mutate(element& document) {
        // A mutation listed more than once is picked more often: setting an attribute has 4 of the
        // 12 places, adding a child 2.
        static constexpr void (mutator::*mutations[])(element&) = {
            &mutator::set_attribute, &mutator::set_attribute,    &mutator::set_attribute, &mutator::set_attribute,
            &mutator::garble_value,  &mutator::remove_attribute, &mutator::add_child,     &mutator::add_child,
            &mutator::remove_child,  &mutator::wrap_child,       &mutator::rename,        &mutator::change_text,
        };
        // One mutation is certain, and each is followed by another with a chance of one half, so
        // there are two on average. The element is picked anew each time, as a mutation may move
        // or remove the earlier one.
        do (this->*pick(mutations))(pick_element(document));
        while (one_in(2));
    }

    /// Copies a part of `donor` to a place where it is allowed, if a few tries find one.
    void graft(element& document, element& donor) {
        const element& scion = pick_element(donor);
        for (int tries = 0; tries < 8; ++tries) {
            element& parent = pick_element(document);
            if (words_for(parent).children & words_for(scion).kinds) return insert(parent, scion);
        }
    }

private:
    // `n` must not be 0, so an empty range must not be picked from.
    std::size_t below(std::size_t n) { return m_random() % n; }
    auto pick_position(auto& range) { return std::next(std::begin(range), below(std::size(range))); }
    template <class Range>
    std::ranges::range_value_t<Range> pick(const Range& range) {
        return *pick_position(range);
    }
    std::string pick_word(std::string_view alternatives) {
        return std::string(pick(lib::split_trim(alternatives, '|')));
    }

    element& pick_element(element& document) {
        std::vector<element*> all;
        collect(document, all);
        // The list holds at least the root, as long as that has a tag.
        return *pick(all);
    }

    /// A row for one of the kinds, and now and then any row.
    auto pick_row(const auto& table, unsigned int kinds) {
        // The one chance in 200 also ends the loop when no row has a wanted kind.
        for (;;)
            if (const auto row = pick(table); (row.kinds & kinds) || one_in(200)) return row;
    }

    element new_element(unsigned int kinds) {
        element fresh;
        fresh.tag = pick_word(pick_row(known_elements, kinds).tags);
        if (words_for(fresh).kinds & timed) fresh.attributes["id"] = pick_word(ids);
        while (!one_in(4)) set_attribute(fresh);
        return fresh;
    }

    // The child is taken by value, as it may be a copy from this very list, which grows here. With
    // 3 children there are 4 places, the end included.
    void insert(element& parent, element child) {
        parent.children.insert(parent.children.begin() + below(parent.children.size() + 1), std::move(child));
    }

    /// Now and then the value joins a list.
    void set_attribute(element& e) {
        const attribute_words words = pick_row(known_attributes, words_for(e).kinds);
        std::string& value = e.attributes[pick_word(words.names)];
        // An attribute made just now is empty and gets no leading semicolon; "1s" may become
        // "1s;2s".
        value = (!value.empty() && one_in(3) ? value + ';' : "") + pick_word(words.values);
    }

    void garble_value(element& e) {
        if (!e.attributes.empty()) mutate_bytes(pick_position(e.attributes)->second);
    }

    void remove_attribute(element& e) {
        if (!e.attributes.empty()) e.attributes.erase(pick_position(e.attributes));
    }

    void add_child(element& e) {
        // One time in three a child that is already there is copied instead of a new one made.
        insert(e, !e.children.empty() && one_in(3) ? pick(e.children) : new_element(words_for(e).children));
    }

    void remove_child(element& e) {
        if (!e.children.empty()) e.children.erase(pick_position(e.children));
    }

    void wrap_child(element& e) {
        if (e.children.empty()) return;
        element& child = *pick_position(e.children);
        element wrapper = new_element(words_for(e).children);
        // The child is moved out before the wrapper takes its place; the list keeps its length, so
        // the reference stays valid.
        wrapper.children.push_back(std::move(child));
        child = std::move(wrapper);
    }

    // The new tag comes from the same row as the old one; an unknown tag becomes "par".
    void rename(element& e) { e.tag = pick_word(words_for(e).tags); }

    void change_text(element& e) {
        if (!(words_for(e).children & markup)) return;
        if (e.children.empty() || one_in(2))
            insert(e, {.tag = "", .attributes = {}, .children = {}, .text = "a few words "});
        mutate_bytes(pick_position(e.children)->text);
    }

    std::minstd_rand m_random;
};

std::optional<element> parse(const std::uint8_t* data, std::size_t size) {
    return element::parse({reinterpret_cast<const char*>(data), size});
}

/// Returns the size, or 0 when the document does not fit.
std::size_t store(const element& document, std::uint8_t* out, std::size_t room) {
    const std::string xml = document.print();
    return xml.size() <= room ? xml.copy(reinterpret_cast<char*>(out), room) : 0;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    mutator m(seed);
    std::optional<element> document = parse(data, size);
    // Input that does not parse goes to the fuzzer's plain mutation of bytes, and so does one
    // document in 20, so that broken XML is tried as well.
    if (!document || m.one_in(20)) return LLVMFuzzerMutate(data, size, max_size);
    m.mutate(*document);
    return store(*document, data, max_size);
}

extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t* data, std::size_t size,
                                                 const std::uint8_t* other_data, std::size_t other_size,
                                                 std::uint8_t* out, std::size_t max_size, unsigned int seed) {
    std::optional<element> document = parse(data, size);
    std::optional<element> donor = parse(other_data, other_size);
    // A part can only be taken from a tree and put into one, so both inputs must parse.
    if (!document || !donor) return 0;
    mutator(seed).graft(*document, *donor);
    return store(*document, out, max_size);
}

}  // namespace velmora::fuzz
