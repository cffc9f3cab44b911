// The node store of the cut-order graph: edges, merging, re-keying, and the
// ready set the ordering walks.

#include "geometry/order/cutordergraph.h"

// Edges are stored twice, in the waiting node's prerequisites and in the other node's dependents,
// and each edit here changes both sides together. Nodes are found by key through the map, while
// edges and ends hold node pointers and ready holds keys. Adding edges does not update ready or
// ends: computeReady and collectEnds fill them once the graph is built. From then on complete
// takes finished nodes out and moves newly unblocked keys into ready. A removed node is emptied
// and handed out again by addNode.
int CutOrderGraph::liveNodeCount = 0;

bool CutOrderNodeSet::contains(const CutOrderNode *node) const
{
    if (m_big)
        return m_big->contains(const_cast<CutOrderNode *>(node));
    for (int i = 0; i < m_count; ++i)
        if (m_small[i] == node)
            return true;
    return false;
}

void CutOrderNodeSet::insert(CutOrderNode *node)
{
    if (m_big) {
        m_big->insert(node);
        return;
    }
    if (contains(node))
        return;
    // Four members fit in place. A fifth distinct one moves all of them to the hash, where the set
    // stays until clear, even if it shrinks again.
    if (m_count < kInPlace) {
        m_small[m_count++] = node;
        return;
    }
    m_big = std::make_unique<QSet<CutOrderNode *>>();
    m_big->reserve(kInPlace * 2);
    for (int i = 0; i < m_count; ++i)
        m_big->insert(m_small[i]);
    m_big->insert(node);
    m_count = 0;
}

bool CutOrderNodeSet::remove(const CutOrderNode *node)
{
    if (m_big)
        return m_big->remove(const_cast<CutOrderNode *>(node));
    for (int i = 0; i < m_count; ++i)
        if (m_small[i] == node) {
            // The last member fills the gap, so order is not kept: removing A from A, B, C leaves
            // C, B.
            m_small[i] = m_small[--m_count];
            return true;
        }
    return false;
}

void CutOrderNodeSet::clear()
{
    m_big.reset();
    m_count = 0;
}

CutOrderGraph::~CutOrderGraph()
{
    clear();
}

void CutOrderGraph::clear()
{
    // Counts only the mapped nodes, because freeNode has already taken the spare ones off.
    liveNodeCount -= int(nodes.size());
    nodes.clear();
    ready.clear();
    ends.clear();
    // These point into m_store; left here, addNode would hand out destroyed nodes.
    m_spare.clear();
    m_store.clear();
}

void CutOrderGraph::freeNode(CutOrderNode *node)
{
    // Neighbours' sets are not touched, so the node must be unlinked before it comes here.
    node->key = nullptr;
    node->prerequisites.clear();
    node->dependents.clear();
    m_spare.push_back(node);
    --liveNodeCount;
}

CutOrderNode *CutOrderGraph::find(const void *key) const
{
    const auto it = nodes.find(key);
    return it == nodes.end() ? nullptr : it->second;
}

CutOrderNode *CutOrderGraph::addNode(const void *key, uint32_t kind)
{
    // A second node under one key would be lost from the map with its edges.
    if (CutOrderNode *existing = find(key))
        return existing;
    CutOrderNode *node = nullptr;
    if (!m_spare.empty()) {
        node = m_spare.back();
        m_spare.pop_back();
    } else {
        // Growing a deque at its end leaves existing elements where they are, which the pointers
        // in the map and the edge sets rely on.
        node = &m_store.emplace_back();
    }
    node->key = key;
    node->kind = kind;
    nodes.emplace(key, node);
    ++liveNodeCount;
    return node;
}

void CutOrderGraph::addEdge(const void *key, uint32_t kind, const void *prerequisiteKey,
                            uint32_t prerequisiteKind)
{
    CutOrderNode *node = addNode(key, kind);
    CutOrderNode *before = addNode(prerequisiteKey, prerequisiteKind);
    // A node waiting for itself would never become ready.
    if (node == before)
        return;
    node->prerequisites.insert(before);
    before->dependents.insert(node);
}

void CutOrderGraph::mergeNode(const void *from, const void *into)
{
    CutOrderNode *gone = find(from);
    CutOrderNode *kept = find(into);
    if (!gone || !kept || gone == kept)
        return;
    // If X waits for gone, X waits for kept afterwards. Only the sets of n and kept change, so the
    // set being walked stays intact.
    gone->dependents.forEach([&](CutOrderNode *n) {
        n->prerequisites.remove(gone);
        if (n == kept)
            return; // the two are one item now
        kept->dependents.insert(n);
        n->prerequisites.insert(kept);
    });
    gone->prerequisites.forEach([&](CutOrderNode *n) {
        n->dependents.remove(gone);
        if (n == kept)
            return;
        kept->prerequisites.insert(n);
        n->dependents.insert(kept);
    });
    // Nothing may keep pointing at a freed node.
    ends.remove(gone);
    ready.remove(from);
    nodes.erase(from);
    freeNode(gone);
}

void CutOrderGraph::collectEnds()
{
    ends.clear();
    for (const auto &[key, node] : nodes) {
        if (node->dependents.isEmpty())
            ends.insert(node);
    }
}

void CutOrderGraph::rekey(const void *oldKey, const void *newKey)
{
    const auto it = nodes.find(oldKey);
    if (it == nodes.end() || !it->second || oldKey == newKey)
        return;
    // Two nodes under one key would lose one of them with its edges.
    if (nodes.count(newKey))
        return;
    CutOrderNode *node = it->second;
    // Edges and ends refer to the node by pointer, so only the map and ready need the new key.
    nodes.erase(it);
    node->key = newKey;
    nodes.emplace(newKey, node);
    if (ready.remove(oldKey))
        ready.insert(newKey);
}

void CutOrderGraph::computeReady()
{
    ready.clear();
    for (const auto &[key, node] : nodes) {
        if (node->prerequisites.isEmpty())
            ready.insert(key);
    }
}

void CutOrderGraph::copyPrerequisites(const void *sourceKey, const void *targetKey)
{
    CutOrderNode *source = find(sourceKey);
    CutOrderNode *target = find(targetKey);
    if (!source || !target || source == target)
        return;
    source->prerequisites.forEach([&](CutOrderNode *p) {
        if (p == target)
            return; // a node waiting for itself would never be ready
        target->prerequisites.insert(p);
        p->dependents.insert(target);
    });
}

void CutOrderGraph::unlink(CutOrderNode *node)
{
    unlinkEdges(node);
    // Needs the node's key, so this must come before freeNode clears it.
    nodes.erase(node->key);
}

void CutOrderGraph::unlinkEdges(CutOrderNode *node)
{
    node->prerequisites.forEach([node](CutOrderNode *p) { p->dependents.remove(node); });
    node->dependents.forEach([node](CutOrderNode *d) { d->prerequisites.remove(node); });
    ends.remove(node);
    ready.remove(node->key);
}

void CutOrderGraph::removeNode(const void *key)
{
    CutOrderNode *node = find(key);
    if (!node)
        return;
    // Unlike complete, this does not add dependents left without prerequisites to ready.
    unlink(node);
    freeNode(node);
}

void CutOrderGraph::complete(const void *key, QSet<const void *> &released)
{
    std::vector<const void *> list;
    complete(key, list);
    for (const void *k : list)
        released.insert(k);
}

void CutOrderGraph::complete(const void *key, std::vector<const void *> &released)
{
    // One look-up: the ordering completes every node it places.
    const auto it = nodes.find(key);
    if (it == nodes.end() || !it->second)
        return;
    CutOrderNode *node = it->second;
    // Unlinking changes the neighbours' sets, not the node's own.
    unlinkEdges(node);
    nodes.erase(it);
    node->dependents.forEach([&](CutOrderNode *d) {
        // If C waits for A and B, completing A leaves B in its set and C stays blocked; completing
        // B empties the set and releases C.
        if (d->prerequisites.isEmpty()) {
            ready.insert(d->key);
            released.push_back(d->key);
        }
    });
    // Must follow the loop, since it clears the dependents being walked.
    freeNode(node);
}
