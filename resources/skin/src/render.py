#!/usr/bin/python3
"""Renders the program's skin in both designs into a folder laid out like
the program's Bitmaps folder: the SVG drawings go through rsvg-convert, the
pieces are assembled into their pictures with PIL, the caption's bitmap
font is drawn with FreeType, and the skin's keys are merged into the
surface.ini beside them. Usage: render.py OUT_FOLDER SOURCE_SURFACE_INI"""

import subprocess
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

import design as d
import drawing
import panels
import topbar
import transport


def svg_picture(size, body):
    w, h = size
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f'{body}</svg>')


def render(size, body, work):
    """The SVG rendered to an RGBA picture of exactly size."""
    source = work / "piece.svg"
    target = work / "piece.png"
    source.write_text(svg_picture(size, body))
    subprocess.run(["rsvg-convert", "-f", "png", "-o", str(target), str(source)], check=True)
    picture = Image.open(target).convert("RGBA")
    if picture.size != tuple(size):
        raise RuntimeError("rsvg-convert gave %s for %s" % (picture.size, size))
    return picture


def opaque(picture, background):
    """Flattened onto a background colour, as 24-bit pictures are stored."""
    base = Image.new("RGBA", picture.size, background + (255,))
    return Image.alpha_composite(base, picture).convert("RGB")


def keyed(picture):
    """Cut: pixels at least half covered keep their colour at full strength,
    the rest become the key colour, so the region's outline is exact."""
    rgb = picture.convert("RGB")
    mask = picture.getchannel("A").point(lambda a: 255 if a >= 128 else 0)
    out = Image.new("RGB", picture.size, d.KEY_COLOUR)
    out.paste(rgb, (0, 0), mask)
    return out


def save(picture, folder, name, skin):
    path = folder / (name + d.SKIN_SUFFIX[skin] + ".bmp")
    path.parent.mkdir(parents=True, exist_ok=True)
    picture.save(path, "BMP")


def atlas(pieces, state, palette, background):
    return background + "".join(drawing.piece(kind, r, palette, state) for r, kind in pieces.values())


def render_design(skin, out, work):
    p = d.PALETTES[skin]
    base_fill = drawing.rect(0, 0, d.FRAME_SIZE[0], d.FRAME_SIZE[1], p["window"])
    for suffix, state in d.STATES.items():
        picture = render(d.FRAME_SIZE, atlas(d.FRAME_PIECES, state, p, base_fill), work)
        save(opaque(picture, p["window"]), out, "MainFrameBkg" + suffix, skin)
    story_fill = drawing.rect(0, 0, d.STORYBOARD_SIZE[0], d.STORYBOARD_SIZE[1], p["window"])
    picture = render(d.STORYBOARD_SIZE, atlas(d.STORYBOARD_PIECES, "base", p, story_fill), work)
    save(opaque(picture, p["window"]), out, "StoryboardBkg", skin)

    # Track controls: the empty head is cut at its rounded corners.
    w, h = d.TRACK_CONTROLS_SIZE
    empty = render((w, h), drawing.track_control(d.TRACK_CONTROL_EMPTY, p, False), work)
    full = render((w, h), drawing.track_control(d.TRACK_CONTROL_FULL, p, True), work)
    controls = opaque(full, p["window"])
    ex = d.TRACK_CONTROL_EMPTY
    controls.paste(keyed(empty).crop(ex), ex[:2])
    save(controls, out, "TrackControls", skin)

    sw, sh = d.SLIDE_SIZE
    fx = d.SLIDE_RECTS["SLIDE_FRAME"]
    for name, kind in d.SLIDES.items():
        picture = opaque(render((sw, sh), drawing.slide(sw, sh, p, kind, d.SLIDE_RECTS), work), p["well"])
        picture.paste(d.KEY_COLOUR, fx)
        save(picture, out, "default/" + name, skin)
    tw, th = d.TRANSITION_SIZE
    save(opaque(render((tw, th), drawing.storyboard_transition(tw, th, p), work), p["well"]), out,
         "default/sb_transition_default", skin)
    for name, (aw, ah) in d.AR_TRANSITION_SIZES.items():
        save(opaque(render((aw, ah), drawing.arranger_transition(aw, ah, p), work), p["well"]), out,
             "default/" + name, skin)
    save(opaque(render((32, 32), drawing.rect(0, 0, 32, 32, p["monitor"], d.RADIUS_SMALL) +
                       drawing.icon("picture", 16, 16, p["line"], 24), work), p["well"]), out,
         "default/PlaceHolderIcon", skin)

    # The windows' backdrop, the recorder's face, the effect marks and the
    # dragged object.
    save(opaque(render((64, 64), drawing.rect(0, 0, 64, 64, p["window"]) +
                       drawing.rect(31, 31, 2, 2, p["line"], 1), work), p["window"]), out, "background", skin)
    save(opaque(render((640, 480), drawing.rect(0, 0, 640, 480, p["panel"]) +
                       drawing.rect(8, 8, 624, 464, p["monitor"], d.RADIUS_LARGE) +
                       drawing.icon("play", 320, 240, p["line"], 64), work), p["panel"]), out, "VideoRecorder",
         skin)
    for name, colour in (("FL_SELECTED_VFX_UP", p["accent"]), ("FL_UNSELECTED_VFX_UP", p["text_muted"]),
                         ("FL_SELECTED_VFX_DOWN", p["pressed"]), ("FL_UNSELECTED_VFX_DOWN", p["line"])):
        save(opaque(render((12, 12), drawing.rect(0, 0, 12, 12, colour, 2) +
                           drawing.icon("effect", 6, 6, p["text_on_dark"], 10), work), p["well"]), out, name, skin)
    # The curve editor's tools: pen, pen with magnet, eraser.
    for name, stem in (("pen", "MDBtnPen"), ("pen_magnet", "MDBtnPenMagnet"), ("eraser", "MDBtnEraser")):
        for state, pressed in (("_u", False), ("_d", True)):
            save(opaque(render((d.TOOL_BUTTON_SIZE, d.TOOL_BUTTON_SIZE),
                               drawing.tool_button(d.TOOL_BUTTON_SIZE, p, name, pressed), work), p["well"]),
                 out, stem + state, skin)
    # The sliders of the tempo dialogs. The wizard's click fader takes its
    # thumb in three looks side by side (at rest, at the default value,
    # flashing) and leaves out the key colour around it; the finder's faders
    # take a thumb and a groove of their own size.
    tw, th = d.CLICK_THUMB_SIZE
    looks = [(p["raised"], p["line"]), (p["accent_soft"], p["accent"]), (p["pressed"], p["accent"])]
    thumbs = Image.new("RGB", (tw * len(looks), th))
    for i, (fill, edge) in enumerate(looks):
        thumbs.paste(keyed(render((tw, th), drawing.fader_thumb(tw, th, fill, edge), work)), (i * tw, 0))
    save(thumbs, out, "CleaningThumb", skin)
    fw, fh = d.FINDER_THUMB_SIZE
    save(opaque(render((fw, fh), drawing.fader_thumb(fw, fh, p["raised"], p["accent"]), work), p["panel"]), out,
         "MBFader_Thumb", skin)
    bw, bh = d.FINDER_FADER_SIZE
    save(opaque(render((bw, bh), drawing.fader_track(bw, bh, p), work), p["panel"]), out, "MBFadeBK_150_18", skin)
    for name, (w, h, glyph) in d.FINDER_BUTTONS.items():
        for state, pressed in (("_u", False), ("_d", True)):
            save(opaque(render((w, h), drawing.picture_button(w, h, p, pressed, glyph), work), p["panel"]), out,
                 name + state, skin)
    save(opaque(render((64, 48), drawing.rect(0.5, 0.5, 63, 47, p["accent_soft"], d.RADIUS_LARGE,
                                              f'stroke="{drawing.hexc(p["accent"])}"'), work), p["well"]),
         out, "DragObject", skin)


def settings_pictures(skin, out, work):
    """The settings dialog's tab and button faces of one design
    (make_settings_pictures.py)."""
    p = d.PALETTES[skin]
    for state in d.SETTINGS_STATES:
        for name, (tw, th) in (("settings_tab", d.SETTINGS_TAB_SIZE), ("object_tab", d.OBJECT_TAB_SIZE)):
            save(opaque(render((tw, th), drawing.settings_tab(tw, th, p, state), work), p["window"]), out,
                 "zqgui.4.0/" + name + state, skin)
        bw, bh = d.SETTINGS_BUTTON_SIZE
        save(opaque(render((bw, bh), drawing.settings_button(bw, bh, p, state), work), p["surface"]), out,
             "zqgui.4.0/settings_button" + state, skin)
    # The menu-style drop-down list at rest and opened.
    cw, ch = d.MENU_COMBO_SIZE
    for state in ("", "_pressed"):
        save(opaque(render((cw, ch), drawing.menu_combo(cw, ch, d.MENU_COMBO_ARROW, p, state), work), p["surface"]),
             out, "zqgui.4.0/menu_combo" + state, skin)


def marker_picture(colour):
    """A time line marker: a flag over the marker strip whose point, the
    middle of its bottom row, stands on the marker's position; the rest is
    the key colour."""
    w, h = d.MARKER_SIZE
    picture = Image.new("RGB", (w, h), d.KEY_COLOUR)
    ImageDraw.Draw(picture).polygon([(0, 0), (w - 1, 0), (w - 1, h // 2), (w // 2, h - 1), (0, h // 2)],
                                    fill=colour)
    return picture


def markers(out):
    """The START and END markers of the time line in both designs."""
    for skin, p in d.PALETTES.items():
        for name, role in d.MARKERS.values():
            save(marker_picture(p[role]), out, name, skin)


def cards(out, work, name, size, well, folder, p, selected_fill, skin=0):
    """A panel's item pictures at rest and selected: a card with a dark
    well for the thumbnail, as the panel's layout places them."""
    w, h = size
    tx, ty, tr, tb = well
    for suffix, fill, border in (("", p["raised"], p["line"]), ("_selected", p[selected_fill], p["accent"])):
        body = (drawing.rect(0, 0, w, h, p["surface"]) +
                drawing.rect(2.5, 2.5, w - 5, h - 5, fill, d.RADIUS_LARGE,
                             f'stroke="{drawing.hexc(border)}" stroke-width="2"') +
                drawing.rect(tx, ty, tr - tx, tb - ty, p["monitor"], d.RADIUS_SMALL))
        save(opaque(render((w, h), body, work), p["surface"]), out, folder + name + suffix, skin)


def main_screen_items(out, work):
    """The project selector's tiles and the multi-line storyboard's slides
    (mainscreen/CVipSelectorTemplates.ini, CMLStoryBoardTemplates.ini)."""
    folder = "zqgui.4.0/mainscreen/"
    for skin, palette in d.PALETTES.items():
        cards(out, work, "vip_tile", d.VIP_TILE_SIZE, d.VIP_TILE_THUMB, folder, palette, "accent_soft", skin)
    # The storyboard is dark with white names (its style's defaults).
    cards(out, work, "ml_slide", d.ML_SLIDE_SIZE, d.ML_SLIDE_THUMB, folder, d.PALETTES[1], "accent_strong")


def caption_font(out, name, pixels):
    """A caption's glyph sheet, dark on white, and its description: the
    title, four values (the last the glyph height) and one line per glyph."""
    font = ImageFont.truetype(d.FONT_FILE, pixels)
    ascent, descent = font.getmetrics()
    height = ascent + descent
    widths = {c: max(1, round(font.getlength(bytes([c]).decode("latin-1")))) for c in d.CAPTION_FONT_CODES}
    sheet = Image.new("RGB", (sum(widths.values()), height), (255, 255, 255))
    draw = ImageDraw.Draw(sheet)
    x = 0
    for c in d.CAPTION_FONT_CODES:
        draw.text((x, 0), bytes([c]).decode("latin-1"), font=font, fill=(0, 0, 0))
        x += widths[c]
    path = out / (name + ".bmp")
    path.parent.mkdir(parents=True, exist_ok=True)
    sheet.save(path, "BMP")
    lines = [d.FONT_FAMILY, "1", str(ascent), str(descent), str(height)]
    lines += ["Glyph. %d: %d" % (c, widths[c]) for c in d.CAPTION_FONT_CODES]
    Path(str(path) + ".description.txt").write_text("\n".join(lines) + "\n")


def skin_keys():
    """(section, key) -> value of every rectangle and number the pictures
    define, in the order written."""
    keys = {}
    for pieces in (d.FRAME_PIECES, d.STORYBOARD_PIECES):
        for (section, key), (r, _) in pieces.items():
            keys[(section, key)] = "%d,%d,%d,%d" % r
    # The frame's border is painted from the caption and edge pieces, its
    # corners square (an ellipse of 0 x 0).
    keys[("MAINFRAME", "border.file")] = ""
    keys[("MAINFRAME", "ROUND_CORNER")] = "0,0"
    keys[("ARRANGER", "trackctrl.source.path")] = "TrackControls.bmp"
    for n in range(d.TRACK_CONTROL_SOURCES):
        prefix = "trackctrl.source" if n == 0 else "trackctrl.source_%02d" % n
        keys[("ARRANGER", prefix + ".placement.empty")] = "%d,%d,%d,%d" % d.TRACK_CONTROL_EMPTY
        keys[("ARRANGER", prefix + ".placement.full")] = "%d,%d,%d,%d" % d.TRACK_CONTROL_FULL
        keys[("ARRANGER", prefix + ".trackoffset")] = "0,0,0,0"
    for key, r in d.SLIDE_RECTS.items():
        keys[("ARRANGEMENT_OBJECT", key)] = "%d,%d,%d,%d" % r
    for key, numbers in d.SLIDE_NUMBERS.items():
        keys[("ARRANGEMENT_OBJECT", key)] = ",".join(str(n) for n in numbers)
    # The reader looks this key up with its trailing blank.
    keys[("ARRANGEMENT_OBJECT", "DRAGDROP_SLIDE_FRAME ")] = "%d,%d,%d,%d" % d.DRAG_SLIDE_FRAME
    for number, (name, _) in d.MARKERS.items():
        keys[("TIMELINE", "MarkerBitmap_%02d" % number)] = name + ".bmp"
        keys[("TIMELINE", "MarkerPeak_%02d" % number)] = "%d,0,0,0" % (d.MARKER_SIZE[0] // 2)
    keys.update(d.surface_values(d.PALETTES[0], d.PALETTES[1]))
    return keys


def merge_ini(source_text, keys):
    """The source's lines with each key's value replaced where it stands and
    the others added at the end of their section (new sections at the end)."""
    lines = source_text.splitlines()
    sections = {}
    order = []
    current = None
    for i, line in enumerate(lines):
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            current = stripped[1:-1]
            sections.setdefault(current, [])
            order.append(current)
        elif current is not None and "=" in line and not stripped.startswith(";"):
            sections[current].append((line.split("=", 1)[0].strip().upper(), i))
    pending = {}
    for (section, key), value in keys.items():
        found = [i for name, i in sections.get(section, []) if name == key.strip().upper()]
        if found:
            lines[found[0]] = "%s=%s" % (key, value)
        else:
            pending.setdefault(section, []).append("%s=%s" % (key, value))
    # Append to the end of each existing section, walking from the bottom.
    out = []
    current = None
    for line in lines:
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            if current in pending:
                out += pending.pop(current)
            current = stripped[1:-1]
        out.append(line)
    if current in pending:
        out += pending.pop(current)
    for section, entries in pending.items():
        out += ["", "; The skin's %s pieces and colours, written by the skin's build." % section, "[%s]" % section]
        out += entries
    return "\n".join(out) + "\n"


def main(out, source_ini):
    out = Path(out)
    work = out / ".work"
    work.mkdir(parents=True, exist_ok=True)
    for skin in d.PALETTES:
        render_design(skin, out, work)
    caption_font(out, d.CAPTION_FONT, d.CAPTION_FONT_PIXELS)
    caption_font(out, d.DIALOG_CAPTION_FONT, d.DIALOG_CAPTION_FONT_PIXELS)
    transport.main(out, work, render, opaque)
    main_screen_items(out, work)
    markers(out)
    topbar.main(out, work, render, opaque, save)
    panels.main(out, Path(source_ini).resolve().parents[1], work, render, opaque, save)
    ini = out / "default" / "surface.ini"
    ini.write_text(merge_ini(Path(source_ini).read_text(), skin_keys()))
    for f in work.iterdir():
        f.unlink()
    work.rmdir()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
