#pragma once

#include <array>
#include <atomic>
#include <iosfwd>
#include <map>
#include <set>
#include <stack>
#include <string>

namespace velmora::lib {

class nfa_matcher;

/// The edge of a state that moves on without consuming a character.
inline constexpr int nfa_epsilon = -1;
/// The edge of the final state.
inline constexpr int nfa_accept = -9;
/// Larger repetition counts are cut to this one.
inline constexpr int REPEAT_LIMIT = 1024;

/// A state of an automaton.
struct nfa_node {
    /// The count of live nodes, for leak checks.
    static inline std::atomic<int> nfa_nodes_counter = 0;

    explicit nfa_node(int consumes, nfa_node* first = nullptr, nfa_node* second = nullptr);
    nfa_node(const nfa_node&) = delete;
    nfa_node& operator=(const nfa_node&) = delete;
    ~nfa_node();

    /// Copies this node and all that it leads to. `done` maps the nodes that have a copy already to that copy.
    nfa_node* clone(std::map<nfa_node*, nfa_node*>& done);

    int edge;  ///< The byte that the state consumes, `nfa_epsilon` or `nfa_accept`.
    nfa_node* next1;
    nfa_node* next2;  ///< Only an epsilon state has a second successor.
    int marks = 0;    ///< Bit g stands for group g. With bit 0 set the groups begin here, without it they end here.
};

/// A regular expression as a nondeterministic automaton, which is put together by chaining calls. Matching never
/// backtracks. A new expression is empty: it has no nodes and matches nothing.
class nfa_expr {
public:
    nfa_expr() = default;
    nfa_expr(const nfa_expr&) = delete;
    nfa_expr& operator=(const nfa_expr&) = delete;
    ~nfa_expr() { free(); }

    /// Concatenation and alternation. These two take the nodes of `eptr` and leave it empty.
    nfa_expr& cat_expr_abs(nfa_expr* eptr);
    nfa_expr& or_expr_abs(nfa_expr* eptr);
    nfa_expr& cat_expr(const nfa_expr& e);
    nfa_expr& or_expr(const nfa_expr& e);
    /// Appends a literal text; null counts as "".
    nfa_expr& cat_expr(const char* s);
    /// Becomes the choice between the characters.
    nfa_expr& set_to_char_class(const std::string& chars);
    /// Any number of repetitions.
    nfa_expr& star();
    /// Exactly `n` repetitions.
    nfa_expr& power(int n);
    /// From `n` to `m` repetitions.
    nfa_expr& repeat(int n, int m);
    /// Makes the expression a group, numbered from 1 to 31.
    nfa_expr& mark_expr(int group);
    /// Makes the expression empty.
    nfa_expr& free();

    /// A copy, owned by the caller.
    nfa_expr* clone() const;
    bool empty() const { return !m_start; }
    /// Replaces the content of `nodes` by all the states.
    void get_expr_nodes(std::set<nfa_node*>& nodes) const;
    /// Asserts that there is exactly one final state.
    void verify1() const;

    /// Matches the longest prefix, in the manner of a parselet.
    int parse(std::string::const_iterator& it, const std::string::const_iterator& end) const;
    /// Matches the whole text. The caller owns the result, which this expression has to outlive.
    nfa_matcher* create_matcher(const std::string& text) const;

    /// Adds to `states` all that the `pending` ones reach without consuming.
    static void closure(std::set<nfa_node*>& states, std::stack<nfa_node*>& pending);
    /// Replaces `states` by where they lead on the byte `c`; the epsilon states among these become `pending`.
    static void move(std::set<nfa_node*>& states, std::stack<nfa_node*>& pending, int c);

private:
    friend class nfa_matcher;

    nfa_expr& take(nfa_expr& other);
    nfa_expr& make_optional();
    std::set<nfa_node*> start_states() const;

    nfa_node* m_accept = nullptr;
    nfa_node* m_start = nullptr;
};

/// The outcome of matching a whole text, with the positions of the groups. A group that is entered again, or whose
/// first character repeats, begins at the latest such place.
class nfa_matcher {
public:
    static constexpr int group_slots = 32;

    nfa_matcher(const std::string& text, const nfa_expr* expr);

    /// Matches another text in place of the last one.
    bool match(const std::string& text);
    void dump_groups(std::ostream& os) const;

    /// Adds the numbers of the groups that `marks` names.
    static void get_groups(int marks, std::set<int>& groups);
    /// As `nfa_expr::move`, and adds the groups that begin with `c`.
    void move(std::set<nfa_node*>& states, std::stack<nfa_node*>& pending, int c, std::set<int>& groups);

    std::string m_text;
    const nfa_expr* m_expr;
    bool m_matched = false;
    /// Positions in the text by group number, the end exclusive. Slot 0 is the whole match.
    std::array<int, group_slots> m_group_begin{};
    std::array<int, group_slots> m_group_end{};
};

/// Prints the characters that the states consume, in ascending order, and a "$" for each final state.
std::ostream& operator<<(std::ostream& os, const std::set<nfa_node*>& states);

}  // namespace velmora::lib
