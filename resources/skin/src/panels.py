"""The panels of the main screen in the dark design: the import page with
its project selector, the Media Pool and the movie window's bands of view
buttons take dark twins of their layouts
and templates (with the suffix the program looks for in the active
design): the light files recoloured with the dark palette, with dark button
faces and tiles, the layouts naming the dark twin of the shared
templates.ini. The program's other dialogs keep the shared light
templates: their plain labels are drawn black. The Media Pool's button
without a caption takes its picture here in both designs."""

import re

from PIL import Image

import design as d
import drawing

SHARED_TEMPLATES = "templates.ini"
DARK_SHARED_TEMPLATES = "PanelTemplates" + d.SKIN_SUFFIX[1] + ".ini"
# Files below the skin's folder whose dark twins are written beside them.
TEMPLATES = ("zqgui.4.0/templates.ini", "zqgui.4.0/explorer/ExplorerTemplate.ini",
             "zqgui.4.0/mainscreen/CVipSelectorTemplates.ini")
LAYOUTS = ("zqgui.4.0/mainscreen/CImportWindow.ini", "zqgui.4.0/mainscreen/CVipSelector.ini",
           "zqgui.4.0/explorer/CExplorerToolBarWindowKRVT.ini",
           "zqgui.4.0/explorer/ToolBarEffects.ini", "zqgui.4.0/explorer/ToolBarImport.ini",
           "zqgui.4.0/explorer/ToolBarImport_1st.ini", "zqgui.4.0/explorer/ToolBarMove.ini",
           "zqgui.4.0/explorer/ToolBarTitles.ini", "zqgui.4.0/explorer/ToolBarTransitions.ini",
           "zqgui.4.0/mainscreen/CArrangerDrawModeWindow.ini", "zqgui.4.0/mainscreen/CArrangerDrawModeWindow_800.ini",
           "zqgui.4.0/mainscreen/CStoryBoardDrawModeWindow.ini",
           "zqgui.4.0/mainscreen/CStoryBoardDrawModeWindow_800.ini")
BUTTON = (160, 24)
# The dark design's twins of the plain dialogs' button faces.
BUTTON_NAME = "zqgui.4.0/debug_button"
# Button state -> (fill role, outline role).
BUTTON_STATES = {"": ("raised", "line"), "_pressed": ("pressed", "line"), "_hilite": ("hover", "line"),
                 "_disabled": ("surface", "line")}
# The light templates' colours by key and value -> the dark palette's role.
BACKGROUNDS = {(240, 240, 240): "surface", (241, 243, 246): "surface", (214, 218, 226): "panel",
               (255, 255, 255): "well"}
ROLES = {"textColor": "text", "headerTextColor": "text", "pressedColor": "text", "mouseOverColor": "text",
         "hiliteColor": "text", "markerColor": "text", "disabledColor": "text_muted",
         "selectedBkgColor": "accent_strong", "selectedPassiveColor": "accent_soft", "headerDividerColor": "line",
         "zqtlc_TextColorForItemName": "text"}
# The light accent, whatever key carries it.
ACCENTS = {(38, 99, 204): "accent"}
# The Media Pool's "Media Online" button shows a globe for a caption.
ONLINE_ICON = "zqgui.4.0/explorer_online"
ICON_SIZE = 16
# Thinner than the other icons' lines: the globe's lines lie close together and on
# the middles of its pixels.
ICON_STROKE = 1
# Pictures the dark twins name in their dark design.
DARK_PICTURES = ("debug_button", "vip_tile", "explorer_online")
PICTURE = re.compile(r"^(dib\w*)=(.*?(?:%s)(?:_\w+)?)\.bmp$" % "|".join(DARK_PICTURES))
COLOUR = re.compile(r"^([A-Za-z_.]+)=(\d+),(\d+),(\d+)$")


def rgb(colour):
    return "%d,%d,%d" % colour


# A dialog face of its own colour: without it the system's face is erased
# under the dialog.
OWN_FACE = "ZQBDLG_FLG_SOLIDERASEBKGND"


def with_own_faces(lines):
    """Every dialog template's flags take OWN_FACE."""
    out, flags_at = [], None
    for line in lines:
        if line.startswith("["):
            flags_at = None
        if line == "controlClass=CZQ_BeautyDialog":
            out.append(line)
            flags_at = len(out)
            out.append("flags=" + OWN_FACE)
        elif flags_at is not None and line.startswith("flags="):
            out[flags_at] = line + "|" + OWN_FACE
        else:
            out.append(line)
    return out


def recoloured(text, palette):
    """The template text in the palette: faces, texts and lines by role, the
    plain buttons' and the tiles' pictures replaced by the design's, the
    dialogs' faces their own."""
    suffix = d.SKIN_SUFFIX[1]
    lines = []
    for line in text.splitlines():
        dib = PICTURE.match(line)
        colour = COLOUR.match(line)
        if dib:
            line = "%s=%s%s.bmp" % (dib.group(1), dib.group(2), suffix)
        elif colour:
            key, value = colour.group(1), tuple(int(c) for c in colour.group(2, 3, 4))
            role = BACKGROUNDS.get(value) if key == "backgroundColor" else ROLES.get(key) or ACCENTS.get(value)
            if role:
                line = "%s=%s" % (key, rgb(palette[role]))
        lines.append(line)
    return "\n".join(with_own_faces(lines)) + "\n"


def button_picture(p, fill, outline):
    w, h = BUTTON
    return (drawing.rect(0, 0, w, h, p["surface"]) +
            drawing.rect(0.5, 0.5, w - 1, h - 1, p[fill], d.RADIUS_SMALL, f'stroke="{drawing.hexc(p[outline])}"'))


def icon_on_face(picture, face):
    """An icon for a button's face: its soft edge blended into the face's
    colour, the pixels it leaves empty the key colour, so the face shows
    through in every state of the button."""
    flat = Image.alpha_composite(Image.new("RGBA", picture.size, face + (255,)), picture).convert("RGB")
    out = Image.new("RGB", picture.size, d.KEY_COLOUR)
    out.paste(flat, (0, 0), picture.getchannel("A").point(lambda a: 255 if a >= 24 else 0))
    return out


def online_icons(out, source, work, render, save):
    """The globe in both designs, on the face of the design's plain button at rest."""
    light_face = Image.open(source / (BUTTON_NAME + ".bmp")).convert("RGB")
    faces = {0: light_face.getpixel((BUTTON[0] // 2, BUTTON[1] // 2)), 1: d.PALETTES[1][BUTTON_STATES[""][0]]}
    half = ICON_SIZE / 2
    for skin, face in faces.items():
        picture = render((ICON_SIZE, ICON_SIZE), drawing.icon("globe", half, half, d.PALETTES[skin]["text"],
                                                             stroke=ICON_STROKE), work)
        save(icon_on_face(picture, face), out, ONLINE_ICON, skin)


def twin(path):
    """The dark design's name of a file."""
    stem, dot, extension = path.rpartition(".")
    return "%s%s.%s" % (stem, d.SKIN_SUFFIX[1], extension)


def main(out, source, work, render, opaque, save):
    dark = d.PALETTES[1]
    for name, (fill, outline) in BUTTON_STATES.items():
        picture = render(BUTTON, button_picture(dark, fill, outline), work)
        save(opaque(picture, dark["surface"]), out, BUTTON_NAME + name, 1)
    online_icons(out, source, work, render, save)
    for name in TEMPLATES + LAYOUTS:
        text = recoloured((source / name).read_text(), dark)
        if name == TEMPLATES[0]:
            target = out / name.replace(SHARED_TEMPLATES, DARK_SHARED_TEMPLATES)
        else:
            target = out / twin(name)
            text = text.replace("controlTemplateFile=../" + SHARED_TEMPLATES,
                                "controlTemplateFile=../" + DARK_SHARED_TEMPLATES)
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text("; %s in %s, written by the skin's build.\n" % (name, dark["name"]) + text)
