// The laid-out text of the markup engine is a tree of graphical entities:
// containers that hold children and a line formatter, and leaves that draw a
// piece of text, a space or line break, or a clickable link. Each entity
// measures itself through a render target, is placed at a position relative
// to the drawing origin, draws, hit-tests, reacts to the mouse and passes
// action and hover events to its listeners and up to its parent.
#pragma once

#include "gui/core/ListenerAccu.h"
#include "platform/gdi/GdiTypes.h"

#include <memory>
#include <string>

struct ColorRGB {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    bool operator==(const ColorRGB&) const = default;
};

// Font and colour of a piece of text; the numeric part is what font creation takes.
struct TextStyle {
    int height = 16;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 400;
    unsigned char italic = 0;
    unsigned char underline = 0;
    unsigned char strikeOut = 0;
    unsigned char charSet = 1;
    unsigned char outPrecision = 0;
    unsigned char clipPrecision = 0;
    unsigned char quality = 5;
    unsigned char pitchAndFamily = 0;
    std::string faceName = "Arial";
    ColorRGB color;
    bool operator==(const TextStyle&) const = default;
};

// Coordinates are those of the entities' positions.
struct EntityMouseEvent {
    enum Kind { kClick = 0, kMove = 2 }; // any kind but kClick is a move
    int x = 0;
    int y = 0;
    int kind = kClick;
};

struct EntityHoverEvent {
    int x = 0;
    int y = 0;
    int kind = 0;
    int overLink = 1;
};

struct EntityActionEvent {
    int type = 1; // the only action: a link was clicked
    std::string target;
};

class IGraphicalEntityActionEventListener {
public:
    virtual ~IGraphicalEntityActionEventListener() = default;
    virtual void OnHover(const EntityHoverEvent& event) = 0;
    virtual void OnAction(const EntityActionEvent& event) = 0;
};

class IRenderTarget {
public:
    virtual ~IRenderTarget() = default;
    virtual void FillRect(RECT rect, ColorRGB color) = 0;
    // Draws (or with DT_CALCRECT measures) text in rect; writes the font's
    // descent and returns the size of the rectangle the text took.
    virtual SIZE DrawText(const std::string& text, const TextStyle& style, const RECT& rect, int* descent,
                          UINT format) = 0;
};

class IGraphicalEntity;
using EntityPtr = std::shared_ptr<IGraphicalEntity>;
using RenderTargetPtr = std::shared_ptr<IRenderTarget>;

class IGraphicalEntity : public CListenerAccu<IGraphicalEntityActionEventListener> {
public:
    // Draws at the entity's position offset by origin's left and top.
    virtual void Draw(const RenderTargetPtr& target, const RECT& origin) = 0;
    virtual RECT Measure(const RenderTargetPtr& target) = 0;
    virtual RECT GetRect() const = 0;
    virtual bool HitTest(POINT point) const = 0;
    // True when the entity (or one of its children) wants a redraw.
    virtual bool OnMouse(const EntityMouseEvent& event) = 0;
    virtual void SetPosition(POINT point) = 0;
    virtual void SetPositionXY(int x, int y) = 0;
    virtual POINT GetPosition() const = 0;
    virtual int GetDescent() const { return 0; }
    virtual bool IsContainer() const { return false; }
    virtual bool IsLineBreak() const { return false; }
    virtual void AddChild(const EntityPtr&) {}
    virtual bool SetChildAt(const EntityPtr&, int) { return false; }
    virtual bool RemoveChild(const EntityPtr&) { return false; }
    virtual void RemoveAllChildren() {}
    virtual EntityPtr GetChildAt(int) const { return nullptr; }
    virtual int GetChildCount() const { return 0; }
    virtual IGraphicalEntity* GetParent() const = 0;
    virtual void SetParent(IGraphicalEntity* parent) = 0;
    // Tells this entity's listeners, in order, then passes the event to the parent.
    virtual void FireAction(const EntityActionEvent& event);
    virtual void FireHover(const EntityHoverEvent& event);
};

// The position, measured size and parent that containers and texts keep alike.
class PlacedEntity : public IGraphicalEntity {
public:
    RECT GetRect() const override { return {0, 0, m_size.cx, m_size.cy}; }
    void SetPosition(POINT point) override { m_position = point; }
    void SetPositionXY(int x, int y) override { m_position = {x, y}; }
    POINT GetPosition() const override { return m_position; }
    IGraphicalEntity* GetParent() const override { return m_parent; }
    void SetParent(IGraphicalEntity* parent) override { m_parent = parent; }

protected:
    // The right and bottom edges lie outside.
    bool Contains(POINT p) const
    {
        return m_position.x <= p.x && p.x < m_position.x + m_size.cx && m_position.y <= p.y &&
               p.y < m_position.y + m_size.cy;
    }

    IGraphicalEntity* m_parent = nullptr;
    POINT m_position{0, 0};
    SIZE m_size{0, 0};
};
