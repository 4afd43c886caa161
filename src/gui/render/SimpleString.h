// One piece of text in one style: it measures itself once per change
// through the render target and draws at its position.
#pragma once

#include "gui/render/GraphicalEntity.h"

#include <string>

// source with every occurrence of searched, scanned from the left, replaced.
std::string ReplacedAll(const std::string& source, const std::string& searched, const std::string& replacement);

class SimpleString : public PlacedEntity {
public:
    SimpleString() = default;
    explicit SimpleString(std::string text) : m_text(std::move(text)) {}

    void Draw(const RenderTargetPtr& target, const RECT& origin) override;
    RECT Measure(const RenderTargetPtr& target) override;
    bool HitTest(POINT point) const override { return Contains(point); }
    bool OnMouse(const EntityMouseEvent& event) override { return HitTest({event.x, event.y}); }
    int GetDescent() const override { return m_descent; }

    virtual void SetStyle(const TextStyle& style);
    virtual TextStyle GetStyle() const { return m_style; }
    virtual void SetText(const std::string& text);
    const std::string& GetText() const { return m_text; }

    void ReplaceAll(const std::string& searched, const std::string& replacement);
    void RemoveTabs() { RemoveAll('\t'); }
    void RemoveLineFeeds() { RemoveAll('\n'); }

private:
    void RemoveAll(char c);

    TextStyle m_style;
    std::string m_text;
    int m_descent = 0;
    // A new entity, never given a style or text, measures 0 by 0 without asking the target.
    bool m_stale = false;
};

// A space, tab or line break; only the line break ends a line.
class SpecialCharacter : public SimpleString {
public:
    enum Kind { kSpace = 0, kTab = 1, kLineBreak = 2 };

    explicit SpecialCharacter(int kind = kSpace) : SimpleString(TextOf(kind)), m_kind(kind) {}

    int GetKind() const { return m_kind; }
    bool IsLineBreak() const override { return m_kind == kLineBreak; }

private:
    static const char* TextOf(int kind) { return kind == kTab ? "\t" : kind == kLineBreak ? "\n" : " "; }

    int m_kind;
};
