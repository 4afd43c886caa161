#include "gui/composite/TreeAlignmentBuilder.h"

#include "core/IniFileReader.h"
#include "gui/core/LayoutManager.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "platform/mfc/Wnd.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kSection = "TREE_ELEMENTS";
constexpr int kValueRoom = 256;

} // namespace

TreeAlignmentBuilder::TreeAlignmentBuilder(CZQIniFileReader* reader, CZQ_BeautyDialogDesigner* designer)
    : m_designer(designer)
{
    if (!reader)
        return;
    char key[kValueRoom] = {}, value[kValueRoom] = {};
    if (!reader->FindFirstWrittenKey(kSection, key, value, kValueRoom))
        return;
    const std::string templateKey = key;
    const size_t dot = templateKey.find('.');
    if (dot == std::string::npos)
        return;
    ParseLevel(Root(), templateKey, dot, reader);
    if (m_designer)
        BuildAlignmentRules(Root(), 0, m_designer->GetLayoutManager());
}

void TreeAlignmentBuilder::ParseLevel(TreeElement* parent, const std::string& key, size_t dot, CZQIniFileReader* reader)
{
    int start = key.size() > dot + 1 ? std::atoi(key.c_str() + dot + 1) : 0;
    if (start == 0 && key.size() > dot + 2)
        start = std::atoi(key.c_str() + dot + 2);
    if (start <= 0 || key.size() < dot + 3)
        return;
    const size_t nextDot = key.find('.', dot + 1);
    // Two digits per segment: a level ends after its 99th element.
    for (int n = start; n <= kMaxPerLevel; ++n) {
        std::string copy = key;
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02d", n);
        copy.replace(dot + 1, 2, digits);
        char value[kValueRoom] = {};
        reader->GetString(kSection, copy.c_str(), "", value, kValueRoom);
        if (!value[0])
            return;
        TreeElement* element = InsertElement(parent, TreeAlignmentBuilderNode{value, false});
        if (nextDot != std::string::npos && copy.size() >= nextDot + 3) {
            copy.replace(nextDot + 1, 2, "01");
            ParseLevel(element, copy, nextDot, reader);
        }
    }
}

bool TreeAlignmentBuilder::FindControl(const std::string& name, RECT* layoutPosition, CWnd** window) const
{
    if (!m_designer || name.empty())
        return false;
    tagsZQBDDControlDesc desc;
    if (m_designer->FindControlDesc(name.c_str(), &desc) < 0)
        return false;
    if (layoutPosition)
        *layoutPosition = desc.position;
    if (window)
        *window = desc.object ? desc.object : (desc.window ? CWnd::FromHandle(desc.window) : nullptr);
    return true;
}

int TreeAlignmentBuilder::MeasureSubtree(TreeElement* element)
{
    int height = 0;
    for (const auto& child : element->children) {
        RECT position{};
        if (!FindControl(child->payload.name, &position, nullptr))
            continue;
        height += position.bottom - position.top;
        if (!child->children.empty() && child->payload.expanded)
            height += MeasureSubtree(child.Get());
    }
    return height;
}

void TreeAlignmentBuilder::AddHideRules(TreeElement* element, CZQLayoutManager* manager)
{
    for (const auto& child : element->children) {
        CWnd* window = nullptr;
        if (FindControl(child->payload.name, nullptr, &window) && window)
            manager->AddAnchorRule(0, nullptr, window, 0, 0, 0, ZQGUI_TOP, 0, 0, 0, 0, 0);
        AddHideRules(child.Get(), manager);
    }
}

void TreeAlignmentBuilder::BuildAlignmentRules(TreeElement* element, int level, CZQLayoutManager* manager)
{
    if (!element || !manager)
        return;
    CWnd* parentWindow = nullptr;
    if (element != Root())
        FindControl(element->payload.name, nullptr, &parentWindow);
    TreeElement* previous = nullptr;
    for (const auto& entry : element->children) {
        TreeElement* child = entry.Get();
        CWnd* window = nullptr;
        if (!FindControl(child->payload.name, nullptr, &window) || !window) {
            previous = child;
            continue;
        }
        if (previous) {
            CWnd* above = nullptr;
            if (FindControl(previous->payload.name, nullptr, &above) && above) {
                const int below = previous->payload.expanded ? MeasureSubtree(previous) : 0;
                manager->AddAnchorRule(0, above, window, 0, ZQGUI_BOTTOM, 0, 0, 0, 0, -below, 0, 0);
            }
        } else if (parentWindow) {
            manager->AddAnchorRule(0, parentWindow, window, 0, ZQGUI_BOTTOM, 0, 0, 0, 0, 0, 0, 0);
        } else {
            manager->AddAnchorRule(0, nullptr, window, 0, ZQGUI_TOP, 0, 0, 0, 0, 0, 0, 0);
        }
        manager->AddAnchorRule(0, parentWindow, window, ZQGUI_LEFT, 0, 0, 0, 0, -kIndentPerLevel * level, 0, 0, 0);
        if (!child->children.empty()) {
            if (child->payload.expanded)
                BuildAlignmentRules(child, level + 1, manager);
            else
                AddHideRules(child, manager);
        }
        previous = child;
    }
}
