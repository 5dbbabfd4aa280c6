#pragma once

#include <string>
#include <vector>

namespace orvalis {

// The chart of accounts tree as window logic keeps it: nodes in tree order (each followed by its
// descendants) with their depth, and the selected node.
struct ArvoreContas {
    struct No {
        std::string text;
        int key = 0;
        int depth = 0; // 0 for the root
    };
    std::vector<No> nodes;
    int selected = -1;

    void clear();
    // Adds a node as the last child of `parent` (-1 adds a root); gives its position.
    int add(int parent, std::string text, int key);
    // The first node in tree order whose key is `key`; -1 when there is none.
    int find(int key) const;
    // The position of a node's parent; -1 for a root.
    int parent(int node) const;
    // The selected node's key and its parent's key (0 when it has none).
    int selectedKey() const;
    int selectedParentKey() const;
};

} // namespace orvalis
