"""The transport panel's skin in the program's design system: the panel's
layout (one reference rectangle with every control on the 4-pixel grid),
its four state pictures (standard, down, disabled, highlighted), the
shuttle and jog bands and the trako.ini that dresses them, written into
the "newtrako" folder below the Bitmaps folder for both designs."""

from PIL import Image, ImageDraw

import design as d
import drawing

SIZE = (640, 72)
SECTION = "newtrako"
STATE_FILES = {"standard": "base", "down": "pressed", "disabled": "disabled", "highlighted": "hover"}

# Icons of the transport buttons on the 16-pixel grid.
ICONS = {
    "to_start": ["M4 3.5 V12.5", "M12 3.5 L6 8 L12 12.5 Z"],
    "rewind": ["M8 3.5 L2.5 8 L8 12.5 Z", "M13.5 3.5 L8 8 L13.5 12.5 Z"],
    "stop": ["M4.5 4.5 H11.5 V11.5 H4.5 Z"],
    "play": ["M5.5 3.5 L12 8 L5.5 12.5 Z"],
    "forward": ["M8 3.5 L13.5 8 L8 12.5 Z", "M2.5 3.5 L8 8 L2.5 12.5 Z"],
    "record": ["M8 4 A4 4 0 1 1 7.99 4 Z"],
    "mark_in": ["M5 3.5 V12.5", "M5 3.5 H9", "M5 12.5 H9"],
    "mark_out": ["M11 3.5 V12.5", "M11 3.5 H7", "M11 12.5 H7"],
    "goto_in": ["M4 3.5 V12.5", "M13 8 H6.5", "M9 5.5 L6.5 8 L9 10.5"],
    "goto_out": ["M12 3.5 V12.5", "M3 8 H9.5", "M7 5.5 L9.5 8 L7 10.5"],
    "menu": ["M5 6.5 L8 9.5 L11 6.5"],
    "fullscreen": ["M3.5 6 V3.5 H6", "M10 3.5 H12.5 V6", "M12.5 10 V12.5 H10", "M6 12.5 H3.5 V10"],
    "extended": ["M3.5 5.5 H12.5", "M3.5 8 H12.5", "M3.5 10.5 H12.5"],
    "jog": ["M8 3.5 A4.5 4.5 0 1 1 7.99 3.5", "M8 5.5 V8"],
    "shuttle": ["M3 8 H13", "M5 5.5 L2.5 8 L5 10.5", "M11 5.5 L13.5 8 L11 10.5"],
}

# name: (x, y, w, h, icon or None); y from the picture's top.
BUTTON_ROW = 28
CONTROLS = {
    "ctrl_windpos1": (8, BUTTON_ROW, 36, 36, "to_start"),
    "ctrl_windreverse": (48, BUTTON_ROW, 36, 36, "rewind"),
    # Play and stop share a place (stop shows while something plays); play's
    # faces lie below the panel.
    "ctrl_stop": (88, BUTTON_ROW, 36, 36, "stop"),
    "ctrl_windforward": (128, BUTTON_ROW, 36, 36, "forward"),
    "ctrl_record": (168, BUTTON_ROW, 36, 36, "record"),
    "ctrl_setinpoint": (212, BUTTON_ROW, 32, 36, "mark_in"),
    "ctrl_setoutpoint": (248, BUTTON_ROW, 32, 36, "mark_out"),
    "ctrl_gotoinpoint": (284, BUTTON_ROW, 32, 36, "goto_in"),
    "ctrl_gotooutpoint": (320, BUTTON_ROW, 32, 36, "goto_out"),
    # Wide enough for the longest take command's text ("Inserisci scena").
    "ctrl_takebutton": (360, BUTTON_ROW, 116, 36, None),
    "ctrl_takemenu": (476, BUTTON_ROW, 16, 36, "menu"),
    "ctrl_jogstatus": (500, BUTTON_ROW, 16, 16, "jog"),
    "ctrl_jog": (520, BUTTON_ROW, 48, 16, None),
    "ctrl_shuttlestatus": (500, BUTTON_ROW + 20, 16, 16, "shuttle"),
    "ctrl_shuttle": (520, BUTTON_ROW + 20, 48, 16, None),
    "ctrl_enhanced": (572, BUTTON_ROW, 28, 36, "extended"),
    "ctrl_enhanced_normal": (572, BUTTON_ROW, 28, 36, "extended"),
    "ctrl_vollbild": (604, BUTTON_ROW, 28, 36, "fullscreen"),
}
SLIDER = (8, 6, 624, 14)
# Below the panel's face: the slider's thumb and play's faces.
EXTRA_HEIGHT = 40
THUMB = (0, 74, 12, 14)
PLAY = (88, BUTTON_ROW, 36, 36)
PLAY_FACE = (16, 74, 36, 36)
TIME = (500, 6, 132, 14)  # the time display sits over the slider's right end in the extended layout


def skin_rect(x, y, w, h):
    """A skin rectangle value: left, top, width, height (right and bottom are exclusive + 1)."""
    return "%d,%d,%d,%d" % (x, y, w - 1, h - 1)


def button(x, y, w, h, p, state, name):
    fill = {"base": p["raised"], "pressed": p["pressed"], "hover": p["hover"], "disabled": p["panel"]}[state]
    colour = p["line"] if state == "disabled" else (p["accent"] if state == "hover" else p["text"])
    if name == "record" and state != "disabled":
        colour = p["danger"]
    body = drawing.rect(x + 1, y + 1, w - 2, h - 2, fill, d.RADIUS_SMALL, f'stroke="{drawing.hexc(p["line"])}"')
    if name:
        body += "".join(drawing.stroke_path(path, colour, d.ICON_STROKE,
                                            f'transform="translate({x + w / 2 - 8},{y + h / 2 - 8})"')
                        for path in ICONS[name])
    return body


def face(p, state):
    """One state picture: the panel, the slider's groove (its fill in the down
    picture), every control and, below the panel, the slider's thumb."""
    w, h = SIZE
    body = drawing.rect(0, 0, w, h + EXTRA_HEIGHT, p["panel"])
    sx, sy, sw, sh = SLIDER
    groove = p["accent"] if state == "pressed" else p["well"]
    body += drawing.rect(sx, sy + 3, sw, sh - 6, groove, 4, f'stroke="{drawing.hexc(p["line"])}"')
    for name, (x, y, cw, ch, icon) in CONTROLS.items():
        if name in ("ctrl_jog", "ctrl_shuttle"):
            body += drawing.rect(x, y, cw, ch, p["well"], d.RADIUS_SMALL, f'stroke="{drawing.hexc(p["line"])}"')
        else:
            body += button(x, y, cw, ch, p, state, icon)
    tx, ty, tw, th = THUMB
    body += drawing.rect(tx + 1, ty, tw - 2, th, p["accent"], 3)
    body += button(*PLAY_FACE, p, state, "play")
    return body


def band(width, height, p, notches):
    """A band: a gradient from the well's colour to the surface's, crossed by
    notches in the line colour (the lever's grip, the wheel's ribs)."""
    picture = Image.new("RGB", (width, height), p["well"])
    draw = ImageDraw.Draw(picture)
    for x in range(width):
        t = abs(x - width / 2) / (width / 2)
        c = tuple(int(a + (b - a) * t) for a, b in zip(p["surface"], p["well"]))
        draw.line([(x, 0), (x, height - 1)], fill=c)
    for i in range(notches):
        x = int((i + 0.5) * width / notches)
        draw.line([(x, 2), (x, height - 3)], fill=p["line"], width=2)
    draw.line([(width // 2, 0), (width // 2, height - 1)], fill=p["accent"], width=3)
    return picture


def ini_text():
    lines = ["; The transport panel's skin, written by the skin's build.", "[%s]" % SECTION,
             "trako_rect=" + skin_rect(0, 0, *SIZE), "trako_rect_extended=" + skin_rect(0, 0, *SIZE),
             "trako_nobkgnd=0"]
    for key in STATE_FILES:
        lines.append("filename_%s=Bitmaps/newtrako/trako_%s.bmp" % (key, key))
    lines.append("ctrl_scroll=" + skin_rect(*SLIDER))
    lines.append("ctrl_scroll.thumb=" + skin_rect(*THUMB))
    lines.append("ctrl_play=" + skin_rect(*PLAY))
    lines.append("ctrl_play.dibrect=" + skin_rect(*PLAY_FACE))
    lines.append("ctrl_scroll.fullhoriz=8,8")
    lines.append("ctrl_smptestatic=" + skin_rect(*TIME))
    lines.append("ctrl_smptestatic.textheight=12")
    lines.append("ctrl_smptestatic.textcolor=%d,%d,%d" % d.PALETTES[0]["text"])
    lines.append("ctrl_smptestatic.align_right=1")
    for name, (x, y, w, h, _) in CONTROLS.items():
        lines.append("%s=%s" % (name, skin_rect(x, y, w, h)))
    for name in ("ctrl_jog", "ctrl_shuttle"):
        x, y, w, h, _ = CONTROLS[name]
        lines.append("%s.inner=%s" % (name, skin_rect(x + 2, y + 2, w - 4, h - 4)))
    for name in ("ctrl_enhanced", "ctrl_enhanced_normal", "ctrl_vollbild"):
        lines.append("%s.align_right=1" % name)
    lines.append("ctrl_takebutton.normcolor=%d,%d,%d" % d.PALETTES[0]["text"])
    lines.append("ctrl_takebutton.actcolor=%d,%d,%d" % d.PALETTES[0]["accent"])
    lines.append("ctrl_takebutton.discolor=%d,%d,%d" % d.PALETTES[0]["text_muted"])
    lines.append("ctrl_takebutton.textheight=11")
    lines.append("ctrl_stop.hideshow=2")
    lines.append("ctrl_play.hideshow=1")
    return "\n".join(lines) + "\n"


def main(out, work, render, opaque):
    folder = out / "newtrako"
    folder.mkdir(parents=True, exist_ok=True)
    w, h = SIZE
    for skin, p in d.PALETTES.items():
        for key, state in STATE_FILES.items():
            picture = opaque(render((w, h + EXTRA_HEIGHT), face(p, state), work), p["panel"])
            picture.save(folder / ("trako_%s%s.bmp" % (key, d.SKIN_SUFFIX[skin])), "BMP")
        suffix = d.SKIN_SUFFIX[skin]
        band(480, 16, p, 24).save(folder / ("shuttle-band%s.jpg" % suffix), "JPEG", quality=95)
        band(480, 16, p, 40).save(folder / ("jog-band%s.jpg" % suffix), "JPEG", quality=95)
    (folder / "trako.ini").write_text(ini_text())
