"""SVG drawings of the skin's pieces: each kind of piece is a function of
its rectangle, its state and the design's palette, and gives SVG elements
in picture coordinates."""

from design import ICON_STROKE, RADIUS_LARGE, RADIUS_SMALL


def hexc(colour):
    return "#%02x%02x%02x" % colour


def rect(x, y, w, h, fill, radius=0, extra=""):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{radius}" fill="{hexc(fill)}" {extra}/>'


def stroke_path(d, colour, width=ICON_STROKE, extra=""):
    return (f'<path d="{d}" fill="none" stroke="{hexc(colour)}" stroke-width="{width}" stroke-linecap="round" '
            f'stroke-linejoin="round" {extra}/>')


def icon(name, cx, cy, colour, size=16, stroke=ICON_STROKE):
    """An icon of the 16-pixel grid centred on (cx, cy), scaled to size."""
    s = size / 16
    paths = ICONS[name]
    return (f'<g transform="translate({cx - 8 * s},{cy - 8 * s}) scale({s})">' +
            "".join(stroke_path(d, colour, stroke / s if s > 1 else stroke) for d in paths) + "</g>")


# Icon outlines on the 16-pixel grid.
ICONS = {
    "close": ["M4.5 4.5 L11.5 11.5", "M11.5 4.5 L4.5 11.5"],
    "maximize": ["M4.5 4.5 H11.5 V11.5 H4.5 Z"],
    "restore": ["M4.5 6.5 H9.5 V11.5 H4.5 Z", "M6.5 6.5 V4.5 H11.5 V9.5 H9.5"],
    "minimize": ["M4.5 11.5 H11.5"],
    "chevron_left": ["M9.5 4.5 L6 8 L9.5 11.5"],
    "chevron_right": ["M6.5 4.5 L10 8 L6.5 11.5"],
    "speaker": ["M3 6.5 H5.5 L9 3.5 V12.5 L5.5 9.5 H3 Z", "M11 6 Q12.5 8 11 10"],
    "rotate": ["M12.5 8 A4.5 4.5 0 1 1 10.5 4.2", "M10.5 2 V4.5 H13"],
    "title": ["M4 4.5 H12", "M8 4.5 V12"],
    "effect": ["M8 2.5 L9.4 6.6 L13.5 8 L9.4 9.4 L8 13.5 L6.6 9.4 L2.5 8 L6.6 6.6 Z"],
    "transition": ["M3 4 L8 8 L3 12 Z", "M13 4 L8 8 L13 12 Z"],
    "picture": ["M2.5 3.5 H13.5 V12.5 H2.5 Z", "M2.5 11 L6 7.5 L9 10.5 L11 8.5 L13.5 11", "M10 5.8 h0.1"],
    "play": ["M5.5 3.5 L12 8 L5.5 12.5 Z"],
    "globe": ["M7.5 2.5 A5 5 0 1 1 7.49 2.5", "M7.5 2.5 A2 5 0 0 0 7.5 12.5 A2 5 0 0 0 7.5 2.5", "M2.5 7.5 H12.5"],
    "pen": ["M3.5 12.5 L4.2 9.8 L10.8 3.2 L12.8 5.2 L6.2 11.8 Z", "M9.6 4.4 L11.6 6.4"],
    "pen_magnet": ["M3 12.5 L3.6 10.3 L9 4.9 L10.6 6.5 L5.2 11.9 Z",
                   "M10.5 9.5 V12 A2 2 0 0 0 14.5 12 V9.5", "M10.5 10.8 H11.8", "M13.2 10.8 H14.5"],
    "eraser": ["M2.5 10.5 L8 5 L12.5 9.5 L9.5 12.5 H5 Z", "M5.2 7.8 L9.7 12.3", "M9.5 12.5 H13.5"],
    "minus": ["M4.5 8 H11.5"],
    "plus": ["M4.5 8 H11.5", "M8 4.5 V11.5"],
}


def frame_edge(x, y, w, h, p, left, top, right, bottom, bar_height=0):
    """An edge piece of a framed area: the outer 4 pixels of each open side
    are the window's frame, the next 2 a hairline, the inside the panel
    (with a bar across the top when bar_height is given)."""
    out = [rect(x, y, w, h, p["window"])]
    ix, iy = x + (4 if left else 0), y + (4 if top else 0)
    iw = w - (4 if left else 0) - (4 if right else 0)
    ih = h - (4 if top else 0) - (4 if bottom else 0)
    out.append(rect(ix, iy, iw, ih, p["line"]))
    ix2, iy2 = ix + (2 if left else 0), iy + (2 if top else 0)
    iw2 = iw - (2 if left else 0) - (2 if right else 0)
    ih2 = ih - (2 if top else 0) - (2 if bottom else 0)
    out.append(rect(ix2, iy2, iw2, ih2, p["well"]))
    if bar_height:
        out.append(rect(ix2, iy2, iw2, bar_height - (iy2 - y) - 1, p["panel"]))
        out.append(rect(ix2, y + bar_height - 1, iw2, 1, p["line"]))
    return "".join(out)


def state_fill(p, state, rest="raised"):
    return {"base": p[rest], "up": p[rest], "pressed": p["pressed"], "hover": p["hover"]}[state]


def caption_button(x, y, w, h, p, state, name, child=False):
    danger = name == "close" and state in ("pressed", "hover")
    if child:
        fill = {"base": p["panel"], "up": p["panel"], "pressed": p["pressed"], "hover": p["hover"]}[state]
        fill = p["danger"] if danger else fill
        colour = p["text_on_dark"] if danger else p["text"]
        return rect(x, y, w, h, p["panel"]) + rect(x + 1, y + 1, w - 2, h - 2, fill, RADIUS_SMALL) + icon(
            name, x + w / 2, y + h / 2, colour, 12)
    fill = {"base": p["caption"], "up": p["caption"], "pressed": p["caption_pressed"],
            "hover": p["caption_hover"]}[state]
    fill = p["danger"] if danger else fill
    return rect(x, y, w, h, fill) + icon(name, x + w / 2, y + h / 2, p["text_on_dark"], 16)


def piece(kind, r, p, state):
    """The SVG of one piece of a state picture."""
    x, y = r[0], r[1]
    w, h = r[2] - r[0], r[3] - r[1]
    if kind == "caption":
        # The frame's top and sides around the caption fill.
        return rect(x, y, w, h, p["window"]) + rect(x + 4, y + 4, w - 8, h - 4, p["caption"])
    if kind.startswith("caption_"):
        return caption_button(x, y, w, h, p, state, kind[len("caption_"):])
    if kind.startswith("child_"):
        return caption_button(x, y, w, h, p, state, kind[len("child_"):], child=True)
    if kind == "strip":
        return rect(x, y, w, h, p["window"])
    if kind in ("infobar", "bar"):
        fill = state_fill(p, state, "panel")
        return rect(x, y, w, h, fill) + rect(x, y, w, 1, p["line"])
    if kind == "monitor":
        return (rect(x, y, w, h, p["monitor"]) + rect(x, y, w, 2, p["line"]) +
                rect(x + 8, y + 8, w - 16, h - 16, p["monitor"], RADIUS_LARGE,
                     f'stroke="{hexc(p["line"])}" stroke-width="1"'))
    if kind == "transport":
        fill = {"base": p["caption"], "up": p["caption"], "pressed": p["caption_pressed"],
                "hover": p["caption_hover"]}[state]
        return rect(x, y, w, h, fill) + rect(x, y, w, 1, p["line"])
    if kind.startswith("edge_"):
        side = kind[len("edge_"):]
        bar = 16 if h == 32 and "t" in side and "b" not in side else 0
        return frame_edge(x, y, w, h, p, "l" in side, "t" in side, "r" in side, "b" in side, bar)
    if kind in ("scroll_left", "scroll_right"):
        return rect(x, y, w, h, p["surface"]) + rect(x + 1, y + 1, w - 2, h - 2, state_fill(p, state),
                                                      RADIUS_SMALL) + icon(
            "chevron_" + kind[len("scroll_"):], x + w / 2, y + h / 2, p["text"], 14)
    if kind == "scrollbar":
        thumb = {"base": p["line"], "up": p["line"], "pressed": p["accent"], "hover": p["text_muted"]}[state]
        return rect(x, y, w, h, p["surface"]) + rect(x + 2, y + 4, w - 4, h - 8, thumb, (h - 8) / 2)
    if kind == "tracks":
        return rect(x, y, w, h, p["well"]) + rect(x, y, w, 1, p["line"])
    raise ValueError(kind)


def track_control(r, p, full):
    x, y = r[0], r[1]
    w, h = r[2] - r[0], r[3] - r[1]
    fill = p["accent_soft"] if full else p["surface"]
    edge = p["accent"] if full else p["line"]
    out = [rect(x + 0.5, y + 0.5, w - 1, h - 1, fill, RADIUS_LARGE, f'stroke="{hexc(edge)}" stroke-width="1"')]
    out.append(rect(x + 8, y + 8, 4, h - 16, p["accent"] if full else p["text_muted"], 2))
    for i, name in enumerate(("speaker", "effect")):
        bx = x + w - 28 - i * 24
        out.append(rect(bx, y + 8, 20, 20, p["raised"], RADIUS_SMALL, f'stroke="{hexc(p["line"])}"'))
        out.append(icon(name, bx + 10, y + 18, p["text"], 14))
    return "".join(out)


def slide(w, h, p, kind, rects):
    """A storyboard slide: a card on the storyboard's well with the picture
    area, the button row and the dark name band."""
    selected = kind.startswith("selected")
    fill = {"normal": p["raised"], "hover": p["hover"], "selected": p["accent_soft"],
            "selected_hover": p["accent_soft"], "drag": p["raised"]}[kind]
    border = p["accent"] if selected or kind == "drag" else p["line"]
    width = 2 if selected else 1
    dash = 'stroke-dasharray="4 3"' if kind == "drag" else ""
    out = [rect(0, 0, w, h, p["well"])]
    out.append(rect(2 + width / 2, 2 + width / 2, w - 4 - width, h - 4 - width, fill, RADIUS_LARGE,
                    f'stroke="{hexc(border)}" stroke-width="{width}" {dash}'))
    # The picture area's frame; the area itself is cut out in the key colour
    # when the slide is rendered, so the clip's picture shows through it.
    fx = rects["SLIDE_FRAME"]
    out.append(rect(fx[0] - 2, fx[1] - 2, fx[2] - fx[0] + 4, fx[3] - fx[1] + 4, p["monitor"], RADIUS_SMALL,
                    f'stroke="{hexc(border)}" stroke-width="1"'))
    for key, name in (("AUDIO_BTN", "speaker"), ("ROTATE_BTN", "rotate"), ("TITLE_BTN", "title"),
                      ("FX_BTN", "effect")):
        b = rects[key]
        out.append(icon(name, (b[0] + b[2]) / 2, (b[1] + b[3]) / 2, p["text_muted"], 14))
    t = rects["TEXT"]
    band = p["accent_strong"] if selected else p["caption"]
    out.append(f'<clipPath id="card"><rect x="{2 + width}" y="0" width="{w - 4 - 2 * width}" '
               f'height="{h - 2 - width}" rx="{RADIUS_LARGE - 1}"/></clipPath>')
    out.append(f'<g clip-path="url(#card)">' + rect(0, t[1], w, h - t[1], band) + "</g>")
    return "".join(out)


def storyboard_transition(w, h, p):
    return (rect(0, 0, w, h, p["well"]) + rect(2, 0.5, w - 4, h - 1, p["surface"], RADIUS_SMALL,
                                               f'stroke="{hexc(p["line"])}"') +
            icon("transition", w / 2, 12, p["accent"], 16))


def arranger_transition(w, h, p):
    return rect(0, 0, w, h, p["accent"], RADIUS_SMALL if w > 12 else 2) + icon("transition", w / 2, h / 2,
                                                                                   p["text_on_dark"], w - 4)


def tool_button(size, p, name, pressed):
    """A tool of the curve editor's chooser: raised, or pressed in."""
    face = p["pressed"] if pressed else p["panel"]
    return (rect(0, 0, size, size, p["well"]) + rect(1, 1, size - 2, size - 2, face, RADIUS_SMALL) +
            icon(name, size / 2, size / 2, p["text"], 20))


def picture_button(w, h, p, pressed, glyph):
    """A push button face of the tempo finder: framed, raised or pressed in,
    with a glyph in the middle when it has one."""
    face = p["pressed"] if pressed else p["raised"]
    edge = p["accent"] if pressed else p["line"]
    out = rect(0, 0, w, h, p["panel"]) + rect(0.5, 0.5, w - 1, h - 1, face, RADIUS_SMALL,
                                              f'stroke="{hexc(edge)}" stroke-width="1"')
    if glyph:
        out += icon(glyph, w / 2, h / 2, p["text"], min(w, h) - 2)
    return out


def fader_thumb(w, h, fill, edge):
    """A slider's upright thumb: a rounded grip with a centre line."""
    return (rect(1.5, 0.5, w - 3, h - 1, fill, RADIUS_SMALL, f'stroke="{hexc(edge)}"') +
            rect(w / 2 - 0.5, 4, 1, h - 8, edge))


def fader_track(w, h, p):
    """A slider's background: a sunken groove along the middle."""
    return (rect(0, 0, w, h, p["panel"]) +
            rect(4.5, h / 2 - 2.5, w - 9, 5, p["well"], 2.5, f'stroke="{hexc(p["line"])}"'))


def settings_tab(w, h, p, state):
    """A tab of the settings: rounded at the top, the selected one (pressed)
    on the page's surface with an accent line along its top."""
    fill = {"": p["panel"], "_pressed": p["surface"], "_hilite": p["hover"], "_disabled": p["panel"]}[state]
    edge = p["accent"] if state == "_pressed" else p["line"]
    out = [rect(0, 0, w, h, p["window"])]
    out.append(f'<path d="M0.5 {h} V{RADIUS_SMALL + 0.5} Q0.5 0.5 {RADIUS_SMALL + 0.5} 0.5 '
               f'H{w - RADIUS_SMALL - 0.5} Q{w - 0.5} 0.5 {w - 0.5} {RADIUS_SMALL + 0.5} V{h}" '
               f'fill="{hexc(fill)}" stroke="{hexc(p["line"])}" stroke-width="1"/>')
    if state == "_pressed":
        out.append(rect(1, 1, w - 2, 2, edge))
    return "".join(out)


def menu_combo(w, h, arrow, p, state):
    """A drop-down list that opens a menu: a framed face whose right part of
    width arrow holds a down arrow behind a divider. The columns left of
    the arrow part are the same after the first few, so the face stretches."""
    face = settings_button(w, h, p, state)
    x = w - arrow
    cx, cy = x + arrow / 2, h / 2
    ink = p["accent"] if state == "_pressed" else p["text"]
    return (face + rect(x, 4, 1, h - 8, p["line"]) +
            f'<polygon points="{cx - 4},{cy - 2} {cx + 4},{cy - 2} {cx},{cy + 3}" fill="{hexc(ink)}"/>')


def settings_button(w, h, p, state):
    """A push button of the settings: a framed face on the dialog's surface."""
    fill = {"": p["raised"], "_pressed": p["pressed"], "_hilite": p["hover"], "_disabled": p["panel"]}[state]
    edge = p["accent"] if state in ("_pressed", "_hilite") else p["line"]
    return rect(0, 0, w, h, p["surface"]) + rect(0.5, 0.5, w - 1, h - 1, fill, RADIUS_SMALL,
                                                 f'stroke="{hexc(edge)}" stroke-width="1"')
