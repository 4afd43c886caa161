// The tree alignment builder: a collapsible outline of named layout
// controls, read from the `TREE_ELEMENTS` section of a layout ini and turned
// into anchor rules of the dialog's layout manager. The elements of one
// level stack one below the other, each level is indented against its
// parent, and the descendants of a collapsed element are moved out of sight
// above the container. `Tree` holds the outline with the operations the
// toolbar changes it with.
#pragma once

#include "gui/core/Property.h"
#include "platform/win32/Geometry.h"

#include <list>
#include <string>

class CWnd;
class CZQIniFileReader;
class CZQLayoutManager;
class CZQ_BeautyDialogDesigner;

template <class Payload>
class Tree {
public:
    struct TreeElement {
        std::list<SmartPointer<TreeElement>> children;
        TreeElement* parent = nullptr;
        Payload payload{};
    };

    class ITreeElementComparer {
    public:
        virtual ~ITreeElementComparer() = default;
        virtual bool Matches(const Payload& payload) const = 0;
    };
    // Matches a payload equal in every field.
    class TreeElementEqualityComparer : public ITreeElementComparer {
    public:
        explicit TreeElementEqualityComparer(const Payload& payload) : m_payload(payload) {}
        bool Matches(const Payload& payload) const override { return payload == m_payload; }

    private:
        const Payload& m_payload;
    };

    Tree() : m_root(new TreeElement) {}
    virtual ~Tree() = default;
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    SmartPointer<TreeElement> GetRoot() const { return m_root; }
    TreeElement* Root() const { return m_root.Get(); }

    // The last element below the start (the start not tested) that the
    // comparer matches, in pre-order; null when none.
    TreeElement* FindElement(TreeElement* start, const ITreeElementComparer& comparer) const
    {
        TreeElement* found = nullptr;
        for (const auto& child : start->children) {
            if (comparer.Matches(child->payload))
                found = child.Get();
            if (TreeElement* below = FindElement(child.Get(), comparer))
                found = below;
        }
        return found;
    }

    TreeElement* InsertElement(TreeElement* parent, const Payload& payload)
    {
        if (!parent)
            return nullptr;
        SmartPointer<TreeElement> element(new TreeElement);
        element->parent = parent;
        element->payload = payload;
        parent->children.push_back(element);
        return element.Get();
    }

    // Removes the element (with its subtree) wherever it occurs below the start.
    void RemoveElement(TreeElement* start, TreeElement* element)
    {
        for (bool removed = true; removed;) {
            removed = false;
            for (auto it = start->children.begin(); it != start->children.end(); ++it) {
                if (!(*it)->children.empty())
                    RemoveElement(it->Get(), element);
                if (it->Get() == element) {
                    start->children.erase(it);
                    removed = true;
                    break;
                }
            }
        }
    }

    TreeElement* GetSiblingElement(TreeElement* element, bool next) const
    {
        if (!element || !element->parent)
            return nullptr;
        auto& list = element->parent->children;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (!((*it)->payload == element->payload))
                continue;
            if (next && std::next(it) != list.end())
                return std::next(it)->Get();
            if (!next && it != list.begin())
                return std::prev(it)->Get();
        }
        return nullptr;
    }

    // Exchanges the places of two siblings.
    void SwapElements(TreeElement* first, TreeElement* second)
    {
        if (!first || !second)
            return;
        TreeElement* a = FindElement(Root(), TreeElementEqualityComparer(first->payload));
        TreeElement* b = FindElement(Root(), TreeElementEqualityComparer(second->payload));
        if (!a || !b || !a->parent || !b->parent)
            return;
        SmartPointer<TreeElement>* slotA = Slot(a);
        SmartPointer<TreeElement>* slotB = Slot(b);
        SmartPointer<TreeElement> keep = *slotA;
        *slotA = *slotB;
        *slotB = keep;
    }

    // Sets the flag of the first element of that name in each child list
    // scanned; a matched element's own subtree is not visited.
    void SetElementFlag(TreeElement* start, const std::string& name, bool expanded)
    {
        for (auto& child : start->children) {
            if (child->payload.name == name) {
                child->payload.expanded = expanded;
                return;
            }
            if (!child->children.empty())
                SetElementFlag(child.Get(), name, expanded);
        }
    }

private:
    static SmartPointer<TreeElement>* Slot(TreeElement* element)
    {
        for (auto& entry : element->parent->children)
            if (entry.Get() == element)
                return &entry;
        return nullptr;
    }

    SmartPointer<TreeElement> m_root;
};

struct TreeAlignmentBuilderNode {
    std::string name;
    bool expanded = false;
    bool operator==(const TreeAlignmentBuilderNode& o) const { return name == o.name && expanded == o.expanded; }
};

class TreeAlignmentBuilder : public Tree<TreeAlignmentBuilderNode> {
public:
    // Matches a payload of the same name, whatever its flag.
    class TreeElementNameComparer : public ITreeElementComparer {
    public:
        explicit TreeElementNameComparer(TreeAlignmentBuilderNode payload) : m_payload(std::move(payload)) {}
        bool Matches(const TreeAlignmentBuilderNode& payload) const override { return payload.name == m_payload.name; }

    private:
        TreeAlignmentBuilderNode m_payload;
    };

    static constexpr int kIndentPerLevel = 10;
    static constexpr int kMaxPerLevel = 99;

    // Reads the outline and adds the rules of the whole tree to the
    // designer's layout manager.
    TreeAlignmentBuilder(CZQIniFileReader* reader, CZQ_BeautyDialogDesigner* designer);

    // Adds the rules of the element's children (rule set 0).
    void BuildAlignmentRules(TreeElement* element, int level, CZQLayoutManager* manager);

private:
    void ParseLevel(TreeElement* parent, const std::string& key, size_t dot, CZQIniFileReader* reader);
    void AddHideRules(TreeElement* element, CZQLayoutManager* manager);
    int MeasureSubtree(TreeElement* element);
    bool FindControl(const std::string& name, RECT* layoutPosition, CWnd** window) const;

    CZQ_BeautyDialogDesigner* m_designer;
};
