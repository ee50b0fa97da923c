/*
 * Runs the input up to the first "~" as a program, one operation a character, on a stack of
 * expressions, and matches the rest of the input against the one left on top. An operation on two
 * expressions is tried first; otherwise the character changes the top or pushes a new expression.
 * Matching is done in two ways that must agree, and in the end no node may be left.
 */
#include "fuzz/values/automata.h"

#include "lib/nfa.h"
#include "velmora/lib/strings.h"

#include <cassert>
#include <deque>
#include <memory>

namespace velmora::fuzz {
namespace {

/// Each repetition doubles an automaton, so a short program could fill the memory.
constexpr int max_nodes = 200;

using expression_stack = std::deque<lib::nfa_expr>;

bool join(expression_stack& stack, char operation) {
    if (stack.size() < 2) return false;
    lib::nfa_expr& first = stack[stack.size() - 2];
    switch (operation) {
    case '.': first.cat_expr_abs(&stack.back()); break;
    case '|': first.or_expr_abs(&stack.back()); break;
    case ',': first.cat_expr(stack.back()); break;
    case '/': first.or_expr(stack.back()); break;
    default: return false;
    }
    stack.pop_back();
    return true;
}

void execute(expression_stack& stack, char operation) {
    // With one expression on the stack, even "." gets past this and is pushed as a literal; a
    // second "." then joins the two.
    if (join(stack, operation)) return;
    switch (operation) {
    case '*': stack.back().star(); break;
    case '^': stack.back().power(2); break;
    case '?': stack.back().repeat(0, 2); break;
    case '#': stack.emplace_back().set_to_char_class(std::string(lib::dec_digits)); break;
    default:
        if (lib::is_digit(operation))
            stack.back().mark_expr(1 + operation - '0');
        else
            stack.emplace_back().cat_expr(std::string(1, operation).c_str());
    }
}

void check_match(const lib::nfa_expr& expression, const std::string& text) {
    if (!expression.empty()) expression.verify1();
    auto it = text.begin();
    const bool matches_all = expression.parse(it, text.end()) == std::ssize(text);
    const std::unique_ptr<lib::nfa_expr> copy(expression.clone());
    const std::unique_ptr<lib::nfa_matcher> matcher(copy->create_matcher(text));
    assert(matches_all == (matcher && matcher->m_matched));
}

}  // namespace

void check_automata(const std::string& input) {
    const std::size_t separator = input.find('~');
    if (separator == input.npos) return;

    expression_stack stack(1);
    // The limit is tested before a step, so the last one may still pass it.
    for (const char operation : input.substr(0, separator))
        if (lib::nfa_node::nfa_nodes_counter < max_nodes) execute(stack, operation);
    check_match(stack.back(), input.substr(separator + 1));
    // The expressions own nodes, so they have to go before the count.
    stack.clear();
    assert(lib::nfa_node::nfa_nodes_counter == 0);
}

}  // namespace velmora::fuzz
