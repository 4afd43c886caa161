/*
 * Finds window nodes by a depth-first walk below a root and refuses a reference that would close a
 * cycle. A new node enters the root's map first, so a window can hang below the root and below its
 * references at once. The registry owns the nodes for the life of the graph, which keeps the plain
 * pointers in the maps valid.
 */
#include "mainframe/LayoutDependencyGraph.h"

#include <set>

namespace {

CDependencyGraphNode* FindBelow(CDependencyGraphNode* node, _tLayoutWndID id, bool deep,
                                std::set<const CDependencyGraphNode*>& visited)
{
    // A node reached by a second path is not searched again, since its first visit already covers
    // it.
    if (!visited.insert(node).second)
        return nullptr;
    for (const auto& [key, dependent] : node->Dependents()) {
        if (key == id)
            return dependent;
        if (deep)
            if (CDependencyGraphNode* found = FindBelow(dependent, id, deep, visited))
                return found;
    }
    return nullptr;
}

} // namespace

CDependencyGraphNode* CDependencyGraphNode::Find(_tLayoutWndID id, bool deep)
{
    std::set<const CDependencyGraphNode*> visited;
    return FindBelow(this, id, deep, visited);
}

CDependencyGraph::CDependencyGraph()
{
    m_registry.push_back(std::make_unique<CDependencyGraphNode>(0));
    m_root = m_registry.front().get();
}

CDependencyGraphNode* CDependencyGraph::AddNode(_tLayoutWndID id)
{
    if (!m_root)
        return nullptr;
    m_registry.push_back(std::make_unique<CDependencyGraphNode>(id));
    m_root->AddDependent(m_registry.back().get());
    return m_registry.back().get();
}

CDependencyGraphNode* CLayoutDependencyGraph::NodeOf(_tLayoutWndID id)
{
    if (id == 0)
        return GetRoot();
    if (CDependencyGraphNode* node = GetRoot()->Find(id, true))
        return node;
    return AddNode(id);
}

bool CLayoutDependencyGraph::DependsOn(_tLayoutWndID a, _tLayoutWndID b)
{
    if (a == 0 || a == b)
        return false;
    CDependencyGraphNode* below = b == 0 ? GetRoot() : GetRoot()->Find(b, true);
    return below && below->Find(a, true) != nullptr;
}

bool CLayoutDependencyGraph::AddDependency(_tLayoutWndID window, _tLayoutWndID reference)
{
    // With 2 referring to 1, the call (1, 2) finds 2 below 1 and is refused before a node is made.
    if (window == 0 || window == reference || DependsOn(reference, window))
        return false;
    CDependencyGraphNode* node = NodeOf(window);
    CDependencyGraphNode* ref = NodeOf(reference);
    ref->AddDependent(node);
    return true;
}
