// Small value types of the GUI library's properties: points, sizes,
// rectangles and colours with four components.
#pragma once

// Plain value types with public members, zero by default for number types and compared member by
// member. A rectangle is built out of the point and size types, which can be replaced through its
// template arguments.
template <class T>
struct CZQPoint {
    T x{};
    T y{};
    CZQPoint() = default;
    CZQPoint(T px, T py) : x(px), y(py) {}
    bool operator==(const CZQPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CZQPoint& o) const { return !(*this == o); }
};

template <class T>
struct CZQSize {
    T cx{};
    T cy{};
    CZQSize() = default;
    CZQSize(T w, T h) : cx(w), cy(h) {}
    bool operator==(const CZQSize& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const CZQSize& o) const { return !(*this == o); }
};

// A corner and an extent, not four edges: the right edge is position.x + size.cx.
template <class T, class P = CZQPoint<T>, class S = CZQSize<T>>
struct CZQRect {
    P position;
    S size;
    bool operator==(const CZQRect& o) const { return position == o.position && size == o.size; }
};

template <class T>
struct RGBAColor {
    T r{};
    T g{};
    T b{};
    T a{};
    RGBAColor() = default;
    RGBAColor(T red, T green, T blue, T alpha) : r(red), g(green), b(blue), a(alpha) {}
    bool operator==(const RGBAColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
