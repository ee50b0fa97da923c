/*
 * Exercises the tree links, the navigator and the walking iterator on a small tree of one-letter
 * nodes. A walk visits each node twice, on entering and on leaving, and is written out as a string
 * so that a whole tree can be compared at once. Tests that cut links by hand must mend them or
 * detach the node before anything is destroyed.
 */
#include "velmora/lib/node_navigator.h"
#include "velmora/lib/tree_iterator.h"

#include <gmock/gmock.h>

#include <string>

namespace velmora::lib {
namespace {

struct letter;
using navigator = node_navigator<letter>;

struct letter final : tree_links<letter> {
    explicit letter(char c) : name(c) {}
    // Deleting a letter also takes it out of its parent, so tests can delete b or c directly.
    ~letter() { navigator::delete_tree(this); }

    letter* add(char c) { return navigator::append_child(this, new letter(c)); }

    char name;
};

/// The walk, with a node's name for entering it and a dot for leaving it.
std::string steps(const letter* root) {
    std::string text;
    for (const auto [entering, n] : walk(root)) text += entering ? n->name : '.';
    return text;
}

struct tree : testing::Test {
    // Members are initialised in this order, so root must come before the letters added to it. The
    // tree is r with a, b and c, and x below a.
    letter root{'r'};
    letter* a = root.add('a');
    letter* b = root.add('b');
    letter* c = root.add('c');
    letter* x = a->add('x');
};

TEST_F(tree, a_walk_enters_and_leaves_each_node_of_its_subtree) {
    EXPECT_EQ(steps(&root), "rax..b.c..");
    EXPECT_EQ(steps(a), "ax..");
    EXPECT_EQ(steps(b), "b.");
    EXPECT_EQ(steps(nullptr), "");
}

TEST_F(tree, a_walk_ends_at_a_node_that_does_not_name_its_parent) {
    x->up(nullptr);
    // From x the walk cannot find its way back up, so it stops after leaving x and never leaves a.
    EXPECT_EQ(steps(&root), "rax.");
    // Puts the link back before the tree is destroyed.
    x->up(a);
}

TEST_F(tree, walkers_are_equal_at_the_same_step_or_at_the_end) {
    tree_iterator<letter> it(b);
    const auto entering = it++;
    EXPECT_EQ(entering, tree_iterator<letter>(b));
    EXPECT_NE(it, entering);
    EXPECT_NE(it, tree_iterator<letter>());
    // The subtree of b has two steps, entering and leaving, so this second increment reaches the
    // end; a further one stays there.
    EXPECT_EQ(++it, tree_iterator<letter>());
    EXPECT_EQ(++it, tree_iterator<letter>());
}

TEST_F(tree, a_walker_can_skip_children) {
    tree_iterator<letter> it(&root);
    (++it).skip_children();
    // The next step enters b, so both x and the step that leaves a are passed over.
    EXPECT_EQ(*++it, std::pair(true, b));
}

TEST_F(tree, appending_finds_the_end_after_any_edit) {
    delete c;
    // The last child has just been deleted, so a remembered end of the list would be stale here.
    letter* d = root.add('d');
    delete b;
    root.add('e');
    EXPECT_EQ(steps(&root), "rax..d.e..");

    letter* e = d->next();
    // Cuts e off behind the navigator's back, so f must now follow d. Clearing e's parent as well
    // keeps its destructor away from this tree.
    d->next(nullptr);
    root.add('f');
    e->up(nullptr);
    delete e;
    d->add('y');
    navigator::append_child(d, navigator::detach(a));
    EXPECT_EQ(steps(&root), "rdy.ax...f..");
}

TEST_F(tree, relatives_are_found) {
    EXPECT_EQ(navigator::previous(c), b);
    EXPECT_EQ(navigator::previous(a), nullptr);
    EXPECT_EQ(navigator::previous(&root), nullptr);
    EXPECT_EQ(node_navigator<const letter>::get_last_child(&root), c);
    EXPECT_EQ(navigator::get_last_child(x), nullptr);
    EXPECT_EQ(navigator::get_root(x), &root);

    std::list<letter*> nodes{b};
    navigator::get_path(x, nodes);
    navigator::get_children(&root, nodes);
    // The initial b is gone, so get_path replaces the list, whereas get_children appends to it.
    EXPECT_THAT(nodes, testing::ElementsAre(&root, a, x, a, b, c));
}

TEST_F(tree, a_common_ancestor_has_children_unless_it_is_alone) {
    EXPECT_EQ(navigator::get_common_ancestor(x, c), &root);
    EXPECT_EQ(navigator::get_common_ancestor(&root, x), &root);
    EXPECT_EQ(navigator::get_common_ancestor(a, a), a);
    // A childless node gives way to its parent, so x with itself yields a; only without a parent,
    // as for alone, does it stand for itself.
    EXPECT_EQ(navigator::get_common_ancestor(x, x), a);
    letter alone('z');
    EXPECT_EQ(navigator::get_common_ancestor(&alone, &alone), &alone);
}

}  // namespace
}  // namespace velmora::lib
