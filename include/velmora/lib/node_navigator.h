#pragma once

#include <cassert>
#include <concepts>
#include <cstddef>
#include <list>
#include <type_traits>

namespace velmora::lib {

template <class N>
class node_navigator;

/// The three links of a tree node, as a public base of the node class `N`. It also remembers the last child, which
/// lets `node_navigator` append in constant time.
template <class N>
class tree_links {
public:
    tree_links() = default;
    tree_links(const tree_links&) = delete;
    tree_links& operator=(const tree_links&) = delete;

    const N* down() const { return m_child; }
    const N* up() const { return m_parent; }
    const N* next() const { return m_next; }
    N* down() { return m_child; }
    N* up() { return m_parent; }
    N* next() { return m_next; }

    /// Each sets one link and no link back; `node_navigator` keeps a tree consistent.
    void down(N* n) {
        m_last_child = nullptr;
        m_child = n;
    }
    void up(N* n) {
        siblings_changed();
        m_parent = n;
    }
    void next(N* n) {
        siblings_changed();
        m_next = n;
    }

protected:
    ~tree_links() = default;

private:
    friend class node_navigator<N>;
    friend class node_navigator<const N>;

    void siblings_changed() {
        if (tree_links* parent = m_parent) parent->m_last_child = nullptr;
    }

    N* m_parent = nullptr;
    N* m_next = nullptr;
    N* m_child = nullptr;
    N* m_last_child = nullptr;  ///< Null when not known.
};

/// Operations on a tree of nodes that have the links `down()`, `up()` and `next()`. None of them recurses. `N` may be
/// const for those that only read.
template <class N>
class node_navigator {
public:
    static N* previous(N* n) {
        assert(n != 0);
        if (!n->up()) return nullptr;
        N* sibling = n->up()->down();
        while (sibling && sibling != n && sibling->next() != n) sibling = sibling->next();
        return sibling == n ? nullptr : sibling;
    }

    static N* get_last_child(N* n) {
        assert(n != 0);
        using links = tree_links<std::remove_const_t<N>>;
        if constexpr (std::derived_from<N, links>) {
            if (N* known = n->links::m_last_child) return known;
        }
        N* child = n->down();
        while (child && child->next()) child = child->next();
        return child;
    }

    /// Appends the children to `l`.
    template <class Pointer>
    static void get_children(N* n, std::list<Pointer>& l) {
        assert(n != 0);
        for (N* child = n->down(); child; child = child->next()) l.push_back(child);
    }

    static N* get_root(N* n) {
        assert(n != 0);
        while (n->up()) n = n->up();
        return n;
    }

    /// Makes `child`, which is in no tree, the last child of `n`, and returns it.
    static N* append_child(N* n, N* child) {
        assert(n != 0);
        assert(child != 0);
        assert(child->up() == 0);
        assert(child->next() == 0);
        if (N* last = get_last_child(n))
            last->next(child);
        else
            n->down(child);
        child->up(n);
        if constexpr (std::derived_from<N, tree_links<N>>) n->tree_links<N>::m_last_child = child;
        return child;
    }

    /// Takes `n`, with its subtree, out of its parent, and returns it.
    static N* detach(N* n) {
        assert(n != 0);
        N* const parent = n->up();
        if (!parent) return n;
        if (N* before = previous(n)) {
            before->next(n->next());
        } else {
            assert(parent->down() == n);
            parent->down(n->next());
        }
        n->up(none);
        n->next(none);
        return n;
    }

    /// For the destructor of `n`: detaches it and deletes its descendants, in document order. Each of them is without
    /// links by the time its own destructor runs.
    static void delete_tree(N* n) {
        N* doomed = release_children(detach(n), nullptr);
        while (N* const first = doomed) {
            doomed = release_children(first, first->next());
            first->next(none);
            delete first;
        }
    }

    /// Fills `l` with the nodes from the root down to `n`.
    static void get_path(N* n, std::list<N*>& l) {
        assert(n != 0);
        l.clear();
        for (; n; n = n->up()) l.push_front(n);
    }

    /// The deepest node that has children and is, or is above, both nodes; so a leaf with itself gives its parent.
    static N* get_common_ancestor(N* n1, N* n2) {
        assert(n1 && n2);
        std::size_t depth1 = depth(n1);
        std::size_t depth2 = depth(n2);
        for (; depth1 > depth2; --depth1) n1 = n1->up();
        for (; depth2 > depth1; --depth2) n2 = n2->up();
        for (; n1 != n2; n2 = n2->up()) n1 = n1->up();
        assert(n1 != 0);
        return n1->down() || !n1->up() ? n1 : n1->up();
    }

private:
    static constexpr N* none = nullptr;

    static std::size_t depth(N* n) {
        std::size_t ancestors = 0;
        while ((n = n->up())) ++ancestors;
        return ancestors;
    }

    /// Orphans the children of `n` and returns them as a chain of siblings that continues with `rest`.
    static N* release_children(N* n, N* rest) {
        N* const first = n->down();
        if (!first) return rest;
        N* last = first;
        for (N* child = first; child; child = child->next()) {
            child->up(none);
            last = child;
        }
        last->next(rest);
        n->down(none);
        return first;
    }
};

}  // namespace velmora::lib
