// Edge records and the obstacle tree: insertion with rotations and the
// in-order thread, and the search for the first edge that can block.

#include "geometry/dock/dockedge.h"

#include <algorithm>
#include <utility>

namespace {

int heightOf(const DockEdge *n)
{
    return n ? n->height : 0;
}

void updateHeight(DockEdge *n)
{
    n->height = 1 + std::max(heightOf(n->left), heightOf(n->right));
}

int balance(const DockEdge *n)
{
    return heightOf(n->left) - heightOf(n->right);
}

DockEdge *rotateRight(DockEdge *n)
{
    DockEdge *l = n->left;
    n->left = l->right;
    l->right = n;
    updateHeight(n);
    updateHeight(l);
    return l;
}

DockEdge *rotateLeft(DockEdge *n)
{
    DockEdge *r = n->right;
    n->right = r->left;
    r->left = n;
    updateHeight(n);
    updateHeight(r);
    return r;
}

DockEdge *rebalance(DockEdge *n)
{
    updateHeight(n);
    const int b = balance(n);
    if (b > 1) {
        if (balance(n->left) < 0)
            n->left = rotateLeft(n->left);
        return rotateRight(n);
    }
    if (b < -1) {
        if (balance(n->right) > 0)
            n->right = rotateRight(n->right);
        return rotateLeft(n);
    }
    return n;
}

// The last ancestor passed on the left is the new edge's successor, the last
// passed on the right its predecessor.
DockEdge *insertAt(DockEdge *node, DockEdge *e, DockEdge *&pred, DockEdge *&succ)
{
    if (!node)
        return e;
    if (e->upper() > node->upper()) {
        pred = node;
        node->right = insertAt(node->right, e, pred, succ);
    } else {
        succ = node;
        node->left = insertAt(node->left, e, pred, succ);
    }
    return rebalance(node);
}

DockEdge *findFirst(DockEdge *node, const DockEdge &e)
{
    if (!node)
        return nullptr;
    if (e.lower() > node->upper())
        return findFirst(node->right, e);
    if (DockEdge *found = findFirst(node->left, e))
        return found;
    if (DockTree::overlapsAcross(*node, e))
        return node;
    return findFirst(node->right, e);
}

} // namespace

DockEdge::DockEdge(const Point2 &a, const Point2 &b, int dir) : p0(a), p1(b), direction(dir)
{
    if (acrossY() ? p0.y > p1.y : p0.x > p1.x)
        std::swap(p0, p1);
}

void DockEdge::deleteTree(bool deleteSelf)
{
    // The tree is balanced, so the recursion is only as deep as its height.
    if (left)
        left->deleteTree(true);
    if (right)
        right->deleteTree(true);
    left = right = nullptr;
    if (deleteSelf)
        delete this;
}

DockTree::~DockTree()
{
    if (root)
        root->deleteTree(true);
}

void DockTree::insert(DockEdge *edge)
{
    edge->left = edge->right = edge->prev = edge->next = nullptr;
    edge->height = 1;
    DockEdge *pred = nullptr;
    DockEdge *succ = nullptr;
    root = insertAt(root, edge, pred, succ);
    edge->prev = pred;
    edge->next = succ;
    if (pred)
        pred->next = edge;
    if (succ)
        succ->prev = edge;
}

DockEdge *DockTree::firstOverlapping(const DockEdge &e) const
{
    return findFirst(root, e);
}

bool DockTree::overlapsAcross(const DockEdge &o, const DockEdge &e)
{
    if (o.isWall)
        return o.lower() <= e.upper() && e.lower() <= o.upper();
    return o.lower() < e.upper() && e.lower() < o.upper();
}
