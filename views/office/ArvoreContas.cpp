/*
 * Keeps a tree as a flat vector in tree order, each node followed by its descendants and carrying
 * its depth. add inserts a child after its parent's last descendant. parent scans backwards for
 * the nearest shallower node. Insertions shift the selected index so it stays on the same node.
 */
#include "views/office/ArvoreContas.h"

namespace orvalis {

void ArvoreContas::clear() {
    nodes.clear();
    selected = -1;
}

int ArvoreContas::add(int parentNode, std::string text, int key) {
    // parentNode must be a valid position or negative.
    const int depth = parentNode < 0 ? 0 : nodes[static_cast<std::size_t>(parentNode)].depth + 1;
    // After the parent's last descendant, so the children keep the order they were added in.
    std::size_t at = parentNode < 0 ? nodes.size() : static_cast<std::size_t>(parentNode) + 1;
    // Skips the parent's whole subtree. For example, with a root at 0, a child at 1 and a
    // grandchild at 2, a new child of 0 lands at 3.
    while (at < nodes.size() && nodes[at].depth >= depth)
        ++at;
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(at), No{std::move(text), key, depth});
    // Nodes at or after the insertion point move down one place, so the selection follows its
    // node.
    if (selected >= static_cast<int>(at)) ++selected;
    return static_cast<int>(at);
}

int ArvoreContas::find(int key) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].key == key) return static_cast<int>(i);
    return -1;
}

int ArvoreContas::parent(int node) const {
    if (node < 0 || node >= static_cast<int>(nodes.size())) return -1;
    const int depth = nodes[static_cast<std::size_t>(node)].depth;
    // Before a node, the first node with a smaller depth is its parent, because of tree order.
    for (int i = node - 1; i >= 0; --i)
        if (nodes[static_cast<std::size_t>(i)].depth < depth) return i;
    return -1;
}

int ArvoreContas::selectedKey() const {
    return selected >= 0 && selected < static_cast<int>(nodes.size())
               ? nodes[static_cast<std::size_t>(selected)].key
               : 0;
}

int ArvoreContas::selectedParentKey() const {
    const int p = parent(selected);
    return p < 0 ? 0 : nodes[static_cast<std::size_t>(p)].key;
}

} // namespace orvalis
