/*
 * Builds nondeterministic automata from heap nodes and runs them by following all possible states
 * at once. A non-empty expression has one start and one final state. Combining two expressions
 * turns old final states into epsilon links and hands the nodes over, so a node has one owning
 * expression that deletes it. A run begins with the closure of the start state, then alternates
 * `move` over a byte with `closure` over epsilon links. `parse` keeps the longest prefix that
 * reaches the final state, while the matcher requires the whole text and reads group positions
 * from the marks.
 */
#include "lib/nfa.h"

#include "velmora/lib/strings.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace velmora::lib {

namespace {

constexpr int begin_mark = 1;

// Uses its own stack instead of recursion, so a long chain of nodes can't exhaust the call stack.
// The set ends the walk on the cycles that `star` makes, and a null start gives an empty set.
std::set<nfa_node*> reachable_from(nfa_node* start) {
    std::set<nfa_node*> nodes;
    for (std::vector<nfa_node*> pending{start}; !pending.empty();) {
        nfa_node* node = pending.back();
        pending.pop_back();
        if (node && nodes.insert(node).second) pending.insert(pending.end(), {node->next1, node->next2});
    }
    return nodes;
}

// Queues a state at its first entry only, which is what lets `closure` end when epsilon links form
// a loop.
void enter(nfa_node* state, std::set<nfa_node*>& states, std::stack<nfa_node*>& pending) {
    if (state && states.insert(state).second && state->edge == nfa_epsilon) pending.push(state);
}

/// Makes a final state lead on, without consuming.
void continue_at(nfa_node* accept, nfa_node* first, nfa_node* second = nullptr) {
    // The marks stay as they are, so the end of a group is still noticed when `closure` passes
    // this state.
    accept->edge = nfa_epsilon;
    accept->next1 = first;
    accept->next2 = second;
}

std::unique_ptr<nfa_expr> copy_of(const nfa_expr& e) {
    return std::unique_ptr<nfa_expr>(e.clone());
}

// A plain char may be signed: byte 0xFF would become -1 and pass for `nfa_epsilon`. The cast keeps
// the result within 0 to 255.
int byte_of(char c) {
    return static_cast<unsigned char>(c);
}

}  // namespace

nfa_node::nfa_node(int consumes, nfa_node* first, nfa_node* second) : edge(consumes), next1(first), next2(second) {
    ++nfa_nodes_counter;
}

nfa_node::~nfa_node() {
    --nfa_nodes_counter;
}

nfa_node* nfa_node::clone(std::map<nfa_node*, nfa_node*>& done) {
    std::vector<nfa_node*> copies;
    for (nfa_node* node : reachable_from(this)) {
        if (done.contains(node)) continue;
        copies.push_back(done[node] = new nfa_node(node->edge, node->next1, node->next2));
        copies.back()->marks = node->marks;
    }
    // Redirects just the copies made by this call. Those of an earlier call already point to
    // copies, and looking these up in `done` would insert nulls.
    for (nfa_node* copy : copies)
        for (nfa_node** successor : {&copy->next1, &copy->next2})
            if (*successor) *successor = done[*successor];
    return done[this];
}

// The final state stays, as a link: merged into the next state, its end marks would pass for marks of a beginning.
nfa_expr& nfa_expr::cat_expr_abs(nfa_expr* eptr) {
    // Use `cat_expr` to append an expression to itself, as it works on a copy.
    assert(this != eptr);
    if (eptr->empty()) return *this;
    if (empty()) return take(*eptr);
    continue_at(m_accept, std::exchange(eptr->m_start, nullptr));
    m_accept = std::exchange(eptr->m_accept, nullptr);
    return *this;
}

nfa_expr& nfa_expr::or_expr_abs(nfa_expr* eptr) {
    assert(this != eptr);
    if (eptr->empty()) return *this;
    if (empty()) return take(*eptr);
    auto* accept = new nfa_node(nfa_accept);
    // `eptr` loses its start here and its final state below, so its destructor finds no nodes to
    // delete.
    m_start = new nfa_node(nfa_epsilon, m_start, std::exchange(eptr->m_start, nullptr));
    continue_at(std::exchange(m_accept, accept), accept);
    continue_at(std::exchange(eptr->m_accept, nullptr), accept);
    return *this;
}

nfa_expr& nfa_expr::cat_expr(const nfa_expr& e) {
    return cat_expr_abs(copy_of(e).get());
}

nfa_expr& nfa_expr::or_expr(const nfa_expr& e) {
    return or_expr_abs(copy_of(e).get());
}

nfa_expr& nfa_expr::cat_expr(const char* s) {
    const std::string_view text = view_of(s);
    nfa_expr literal;
    literal.m_start = literal.m_accept = new nfa_node(nfa_accept);
    // Built from the back, so that the successor exists before the state that needs it: "ab" makes
    // the final state, then b, then a.
    for (auto c = text.rbegin(); c != text.rend(); ++c) literal.m_start = new nfa_node(byte_of(*c), literal.m_start);
    // Empty text still needs nodes, since an expression without any matches nothing, whereas this
    // one matches "".
    if (text.empty()) literal.m_start = new nfa_node(nfa_epsilon, literal.m_accept);
    return cat_expr_abs(&literal);
}

nfa_expr& nfa_expr::set_to_char_class(const std::string& chars) {
    free();
    for (const char c : chars) {
        nfa_expr single;
        single.m_accept = new nfa_node(nfa_accept);
        single.m_start = new nfa_node(byte_of(c), single.m_accept);
        or_expr_abs(&single);
    }
    return *this;
}

nfa_expr& nfa_expr::star() {
    if (empty()) return *this;
    auto* accept = new nfa_node(nfa_accept);
    // `m_start` is still the old start here, so the loop leads back into the expression. The new
    // start below adds the way around it for zero repetitions.
    continue_at(std::exchange(m_accept, accept), accept, m_start);
    m_start = new nfa_node(nfa_epsilon, m_start, accept);
    return *this;
}

nfa_expr& nfa_expr::power(int n) {
    assert(n >= 0);
    if (empty()) return *this;
    if (n == 0) return free().cat_expr("");
    // Taken before the loop, because `*this` grows with each step; appending `*this` itself would
    // double it. For n = 3 the loop appends two copies.
    const auto once = copy_of(*this);
    for (int i = 1; i < std::min(n, REPEAT_LIMIT); ++i) cat_expr(*once);
    return *this;
}

nfa_expr& nfa_expr::repeat(int n, int m) {
    assert(m >= n);
    if (empty() || n == m) return power(m);
    // Copied before `power` changes the original. For 2 to 5 repetitions, two required ones are
    // followed by three optional ones.
    const auto further = copy_of(*this);
    return power(n).cat_expr_abs(&further->make_optional().power(m - n));
}

nfa_expr& nfa_expr::mark_expr(int group) {
    assert(group >= 1 && group < nfa_matcher::group_slots);
    if (empty()) return *this;
    // The marks go on the states that consume a first character, where the matcher sees them as
    // that byte is read. Group 2 gives them 4 | 1 = 5, and the final state 4.
    for (nfa_node* state : start_states())
        if (state->edge != nfa_epsilon) state->marks = 1 << group | begin_mark;
    // Must follow the loop: if the expression can match "", its final state is among the start
    // states and has just got a begin mark.
    m_accept->marks = 1 << group;
    return *this;
}

nfa_expr& nfa_expr::free() {
    for (nfa_node* node : reachable_from(m_start)) delete node;
    m_start = m_accept = nullptr;
    return *this;
}

nfa_expr* nfa_expr::clone() const {
    auto* copy = new nfa_expr;
    if (empty()) return copy;
    std::map<nfa_node*, nfa_node*> done;
    // Both calls share `done`, so the second one reuses the copied final state and `m_accept`
    // stays part of the copied automaton.
    copy->m_accept = m_accept->clone(done);
    copy->m_start = m_start->clone(done);
    return copy;
}

void nfa_expr::get_expr_nodes(std::set<nfa_node*>& nodes) const {
    nodes = reachable_from(m_start);
}

void nfa_expr::verify1() const {
    [[maybe_unused]] const auto count =
        std::ranges::count_if(reachable_from(m_start), [](const nfa_node* n) { return !n->next1 && !n->next2; });
    assert(empty() || count == 1);
}

// Returns the length of the match, 0 for an empty match and -1 for none; `it` advances by the
// match alone. With a* on "aab", `longest` goes 0, 1, 2, then b empties the set and `it` stops at
// b.
int nfa_expr::parse(std::string::const_iterator& it, const std::string::const_iterator& end) const {
    std::set<nfa_node*> states = start_states();
    std::stack<nfa_node*> pending;
    int longest = states.contains(m_accept) ? 0 : -1;
    for (auto pos = it; pos != end && !states.empty();) {
        move(states, pending, byte_of(*pos++));
        closure(states, pending);
        if (states.contains(m_accept)) longest = static_cast<int>(pos - it);
    }
    it += std::max(longest, 0);
    return longest;
}

nfa_matcher* nfa_expr::create_matcher(const std::string& text) const {
    return new nfa_matcher(text, this);
}

void nfa_expr::closure(std::set<nfa_node*>& states, std::stack<nfa_node*>& pending) {
    while (!pending.empty()) {
        const nfa_node* state = pending.top();
        pending.pop();
        if (state->edge != nfa_epsilon) continue;
        enter(state->next1, states, pending);
        enter(state->next2, states, pending);
    }
}

// `c` has to be a byte value, since -1 would also match the edges of epsilon states.
void nfa_expr::move(std::set<nfa_node*>& states, std::stack<nfa_node*>& pending, int c) {
    assert(pending.empty());
    for (const nfa_node* state : std::exchange(states, {}))
        if (state->edge == c) enter(state->next1, states, pending);
}

nfa_expr& nfa_expr::take(nfa_expr& other) {
    std::swap(m_start, other.m_start);
    std::swap(m_accept, other.m_accept);
    return *this;
}

nfa_expr& nfa_expr::make_optional() {
    nfa_expr nothing;
    return or_expr_abs(&nothing.cat_expr(""));
}

std::set<nfa_node*> nfa_expr::start_states() const {
    std::set<nfa_node*> states;
    std::stack<nfa_node*> pending;
    enter(m_start, states, pending);
    closure(states, pending);
    return states;
}

nfa_matcher::nfa_matcher(const std::string& text, const nfa_expr* expr) : m_expr(expr) {
    match(text);
}

bool nfa_matcher::match(const std::string& text) {
    m_text = text;
    m_group_begin = m_group_end = {};
    std::set<nfa_node*> states = m_expr->start_states();
    std::stack<nfa_node*> pending;
    for (int pos = 0; pos < std::ssize(text) && !states.empty(); ++pos) {
        std::set<int> begun;
        move(states, pending, byte_of(text[pos]), begun);
        nfa_expr::closure(states, pending);

        std::set<int> ended;
        // A state with a begin mark is merely waiting for the group's first character, so it must
        // not count as an end.
        for (const nfa_node* state : states)
            if (!(state->marks & begin_mark)) get_groups(state->marks, ended);
        // Group 0 ends after the last byte that left a state alive, so a failed match still shows
        // how far the text was followed.
        if (!states.empty()) ended.insert(0);

        // For "abc" with b as group 1, reading b at position 1 sets the begin to 1 and the end to
        // 2.
        for (const int group : begun) m_group_begin[group] = pos;
        for (const int group : ended) m_group_end[group] = pos + 1;
    }
    m_matched = states.contains(m_expr->m_accept);
    return m_matched;
}

void nfa_matcher::dump_groups(std::ostream& os) const {
    for (int i = 0; i < group_slots; ++i) {
        // A group entered again but not finished can begin after its recorded end; a negative
        // length would turn into a huge count in `substr`.
        const int length = std::max(m_group_end[i] - m_group_begin[i], 0);
        if (m_group_end[i] > 0) os << "group " << i << " : " << m_text.substr(m_group_begin[i], length) << '\n';
    }
}

void nfa_matcher::get_groups(int marks, std::set<int>& groups) {
    for (int group = 1; group < group_slots; ++group)
        if (marks & 1 << group) groups.insert(group);
}

void nfa_matcher::move(std::set<nfa_node*>& states, std::stack<nfa_node*>& pending, int c, std::set<int>& groups) {
    // The marks have to be read first, as `nfa_expr::move` replaces `states`.
    for (const nfa_node* state : states)
        if (state->edge == c) get_groups(state->marks, groups);
    nfa_expr::move(states, pending, c);
}

std::ostream& operator<<(std::ostream& os, const std::set<nfa_node*>& states) {
    std::set<int> bytes;
    for (const nfa_node* state : states)
        if (state->edge >= 0) bytes.insert(state->edge);
    for (const int byte : bytes) os << static_cast<char>(byte);
    return os << std::string(std::ranges::count(states, nfa_accept, &nfa_node::edge), '$');
}

}  // namespace velmora::lib
