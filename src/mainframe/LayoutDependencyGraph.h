// Which window's alignment rules refer to which windows: one node per
// window id below a root (id 0, the screen); a node's map holds the nodes
// of the windows whose rules refer to it. The rules come from settings the
// user may edit, so a rule that would close a cycle is refused and every
// search keeps a record of the nodes it has visited.
#pragma once

#include "mainframe/LayoutTypes.h"

#include <map>
#include <memory>
#include <vector>

class CDependencyGraphNode {
public:
    explicit CDependencyGraphNode(_tLayoutWndID id) : m_id(id) {}
    _tLayoutWndID GetID() const { return m_id; }
    // The node of the id among the dependents (with deep, at any depth).
    CDependencyGraphNode* Find(_tLayoutWndID id, bool deep);
    void AddDependent(CDependencyGraphNode* node) { m_dependents[node->GetID()] = node; }
    const std::map<_tLayoutWndID, CDependencyGraphNode*>& Dependents() const { return m_dependents; }

private:
    _tLayoutWndID m_id;
    std::map<_tLayoutWndID, CDependencyGraphNode*> m_dependents;
};

class CDependencyGraph {
public:
    CDependencyGraph();
    virtual ~CDependencyGraph() = default;
    CDependencyGraph(const CDependencyGraph&) = delete;
    CDependencyGraph& operator=(const CDependencyGraph&) = delete;

    CDependencyGraphNode* GetRoot() const { return m_root; }
    // A new node entered into the root's map (replacing an entry of its id).
    CDependencyGraphNode* AddNode(_tLayoutWndID id);

private:
    std::vector<std::unique_ptr<CDependencyGraphNode>> m_registry; // the root first
    CDependencyGraphNode* m_root = nullptr;
};

class CLayoutDependencyGraph : public CDependencyGraph {
public:
    // The root for id 0, else the node found below the root, else a new one.
    CDependencyGraphNode* NodeOf(_tLayoutWndID id);
    // Window a's rules refer to b, directly or through other windows.
    bool DependsOn(_tLayoutWndID a, _tLayoutWndID b);
    // Enters "window depends on reference"; false (nothing entered) when
    // that would close a cycle, a window referring to itself included.
    bool AddDependency(_tLayoutWndID window, _tLayoutWndID reference);
};
