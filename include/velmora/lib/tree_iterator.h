#pragma once

#include <utility>

namespace velmora::lib {

/// Walks a subtree in document order, visiting each node twice: on entering it and on leaving it. `N` has the links
/// `down()`, `up()` and `next()`. The tree must not change during the walk.
template <class N>
class tree_iterator {
public:
    /// The end of every walk.
    tree_iterator() = default;
    explicit tree_iterator(N* root) : m_root(root), m_cur(root) {}

    /// Whether the walk enters the node, and the node.
    std::pair<bool, N*> operator*() const { return {m_entering, m_cur}; }

    tree_iterator& operator++() {
        if (!m_cur) return *this;
        if (m_entering)
            move_down();
        else
            move_on();
        return *this;
    }

    tree_iterator operator++(int) {
        const tree_iterator before = *this;
        ++*this;
        return before;
    }

    /// Turns entering the current node into leaving it, so that its descendants are not visited.
    void skip_children() { m_entering = false; }

    /// Null at the end.
    N* get_cur() const { return m_cur; }
    N* get_root() const { return m_root; }
    bool same_move(const tree_iterator& other) const { return m_entering == other.m_entering; }

    bool operator==(const tree_iterator& other) const {
        return m_cur == other.m_cur && (!m_cur || (m_root == other.m_root && same_move(other)));
    }

private:
    void move_down() {
        if (N* child = m_cur->down())
            m_cur = child;
        else
            m_entering = false;
    }

    void move_on() {
        if (m_cur == m_root) {
            m_cur = nullptr;
        } else if (N* sibling = m_cur->next()) {
            m_cur = sibling;
            m_entering = true;
        } else {
            m_cur = m_cur->up();  // null, which ends the walk, only if the node fails to name its parent
        }
    }

    N* m_root = nullptr;
    N* m_cur = nullptr;
    bool m_entering = true;
};

template <class N>
using const_tree_iterator = tree_iterator<const N>;

/// The walk over a subtree as a range: `for (const auto [entering, n] : walk(root))`. `root` may be null.
template <class N>
class walk {
public:
    explicit walk(N* root) : m_root(root) {}

    tree_iterator<N> begin() const { return tree_iterator<N>(m_root); }
    tree_iterator<N> end() const { return {}; }

private:
    N* m_root;
};

}  // namespace velmora::lib
