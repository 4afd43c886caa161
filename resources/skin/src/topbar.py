"""The main window's top bar: its button pictures and control templates in
both designs, and its layouts, all from the one description in design.py.
The layouts are shared by the designs: their template file name takes the
active design's suffix when the dialog loads it."""

from PIL import ImageFont

import design as d
import drawing

FOLDER = "zqgui.4.0/mainscreen/"
TEMPLATES = "TopToolbarTemplates"

# Picture name -> (fill role, outline role or None) per state.
PICTURES = {
    "topbar_menu": {"": ("panel", None), "_pressed": ("pressed", None), "_hilite": ("hover", None)},
    "topbar_tab": {"": ("raised", "line"), "_pressed": ("accent_strong", None), "_hilite": ("hover", "line")},
}


def rgb(colour):
    return "%d,%d,%d" % colour


def button_widths(items):
    font = ImageFont.truetype(d.FONT_FILE, d.TOP_BAR_TEXT_PIXELS)
    grid = d.GRID
    return [-(-(round(font.getlength(text)) + 2 * d.TOP_BAR_PADDING) // grid) * grid for _, text in items]


def button_picture(p, fill, outline):
    w, h = d.TOP_BAR_PICTURE
    body = drawing.rect(0, 0, w, h, p["panel"])
    if outline:
        body += drawing.rect(0.5, 0.5, w - 1, h - 1, p[fill], d.RADIUS_SMALL,
                             f'stroke="{drawing.hexc(p[outline])}"')
    else:
        body += drawing.rect(0, 0, w, h, p[fill], d.RADIUS_SMALL)
    return body


def pictures(out, work, render, opaque, save):
    for skin, p in d.PALETTES.items():
        for name, states in PICTURES.items():
            for state, (fill, outline) in states.items():
                picture = render(d.TOP_BAR_PICTURE, button_picture(p, fill, outline), work)
                save(opaque(picture, p["panel"]), out, FOLDER + name + state, skin)


def templates_text(skin):
    p = d.PALETTES[skin]
    suffix = d.SKIN_SUFFIX[skin]
    w, h = d.TOP_BAR_PICTURE
    lines = ["; The top bar's controls in %s, written by the skin's build." % p["name"], "[general]"]
    dibs = {}
    for name, states in PICTURES.items():
        for state in states:
            dibs[name + state] = "dib%d" % (len(dibs) + 1)
            lines.append("%s=%s%s%s.bmp" % (dibs[name + state], name, state, suffix))
    lines += ["", "[Dialog.TopBar]", "controlClass=CZQ_BeautyDialog", "options=ZQBDLG_OPT_INIT",
              "flags=ZQBDLG_FLG_MOUSE_REFLECT|ZQBDLG_FLG_CUSTOMBKGND|ZQBDLG_FLG_SOLIDERASEBKGND", "backgroundColor=" + rgb(p["panel"])]
    for template, name, pressed_text in (("Button.TopMenu", "topbar_menu", "text"),
                                         ("Button.TopTab", "topbar_tab", "text_on_dark")):
        lines += ["", "[%s]" % template, "controlClass=CZQ_UniButton",
                  "options=ZQB_OPT_INIT|ZQB_OPT_TEXTCOLOR|ZQB_OPT_PREGENERIC",
                  "extendedFlags=ZQB_XFLG_GENERICDRAWING",
                  "standardButtonDib=" + dibs[name], "pressedButtonDib=" + dibs[name + "_pressed"],
                  "hiliteButtonDib=" + dibs[name + "_hilite"], "disabledButtonDib=" + dibs[name],
                  "genericOffset=%d,%d,%d,%d" % ((d.RADIUS_SMALL + 1,) * 4), "genericType=ZQB_GENERIC_GENERATE",
                  "placement=0,0,%d,%d" % (w, h), "textColor=" + rgb(p["text"]),
                  "pressedColor=" + rgb(p[pressed_text]), "mouseOverColor=" + rgb(p["text"]),
                  "hiliteColor=" + rgb(p["text"]), "disabledColor=" + rgb(p["text_muted"])]
    lines += ["", "[Static.TopCaption]", "controlClass=CZQ_Static", "options=ZQS_OPT_INIT|ZQS_OPT_BKGCOLOR",
              "flags=ZQS_TEXTALIGN_CENTER|ZQS_USER_BACKGRND", "backgroundColor=" + rgb(p["panel"]),
              "textHeight=%d" % d.TOP_BAR_TEXT_PIXELS, "textColor=" + rgb(p["text"])]
    return "\n".join(lines) + "\n"


def control(name, template, text, left, width, kind="CZQ_UniButton", style="WS_CHILD|WS_VISIBLE"):
    top = d.TOP_BAR_BUTTON_TOP
    lines = ["", "[%s]" % name, "create=create", "type=" + kind, "template=" + template]
    lines += ["position=%d,%d,%d,%d" % (left, top, left + width, top + d.TOP_BAR_BUTTON_HEIGHT), "style=" + style]
    return lines + (["text=" + text] if text else [])


def middle(menus_end, tabs_start):
    """The caption and the work display between the menus and the tabs: the
    display keeps its width before the first tab, the caption takes the rest
    and both shrink to nothing on a bar too narrow for them. The work display
    is a place only: the bar draws its text on the dialog's face there."""
    gap = d.TOP_BAR_CAPTION_GAP
    work_right = tabs_start - gap
    work_left = work_right - d.TOP_BAR_WORK_DISPLAY
    caption_left = menus_end + gap
    caption_right = work_left - gap
    lines = control(d.TOP_BAR_CAPTION, "Static.TopCaption", "", caption_left, caption_right - caption_left, "CZQ_Static")
    lines += control(d.TOP_BAR_WORK, "Static.TopCaption", "", work_left, d.TOP_BAR_WORK_DISPLAY, "CZQ_Static",
                     "WS_CHILD")
    first_tab = d.TOP_BAR_TABS[0][0]
    # The dialog works the rules in the order of their names: the tabs
    # first, then the caption, then the display's left edge before its right
    # one, so that on a narrow bar the display ends up empty, not astride the
    # tab.
    rules = ["title=%s,%s,0,0,ZQGUI_LEFT,0,ZQGUI_SIZEX,0,0,%d,0" %
             (d.TOP_BAR_CAPTION, first_tab, gap + d.TOP_BAR_WORK_DISPLAY + gap),
             "workdisplay_left=%s,%s,ZQGUI_RIGHT,0,0,0,ZQGUI_SIZEX,%d,0,0,0" % (d.TOP_BAR_WORK, d.TOP_BAR_CAPTION, -gap),
             "workdisplay_right=%s,%s,0,0,ZQGUI_LEFT,0,ZQGUI_SIZEX,0,0,%d,0" % (d.TOP_BAR_WORK, first_tab, gap)]
    return lines, rules


def layout_text(width=1280):
    """The bar at width pixels; the tabs keep their distance from the right
    edge whatever the bar's width. Laid out for the usual 1280-pixel screen,
    where the caption has its room beside the news opener."""
    lines = ["; The main window's top bar: the menu buttons and the screen-mode tabs.", "[dialog]",
             "name=CToolDialogTop", "template=Dialog.TopBar", "controlTemplateFile=%s.ini" % TEMPLATES,
             "dialogIniFlags=ZQBDD_FLAG_NONE", "position=0,0,%d,%d" % (width, d.TOP_BAR_HEIGHT)]
    x = d.TOP_BAR_MARGIN
    for (name, text), w in zip(d.TOP_BAR_MENUS, button_widths(d.TOP_BAR_MENUS)):
        lines += control(name, "Button.TopMenu", text, x, w)
        x += w + d.TOP_BAR_GAP
    # The news opener stays hidden until the program shows it.
    (name, text), = [d.TOP_BAR_NEWS]
    news_left, news_width = x + d.TOP_BAR_TAB_GAP, button_widths([d.TOP_BAR_NEWS])[0]
    lines += control(name, "Button.TopTab", text, news_left, news_width, style="WS_CHILD")
    rules = []
    right = d.TOP_BAR_MARGIN
    for (name, text), w in reversed(list(zip(d.TOP_BAR_TABS, button_widths(d.TOP_BAR_TABS)))):
        lines += control(name, "Button.TopTab", text, width - right - w, w)
        rules.append("%s=%s,0,0,0,ZQGUI_RIGHT,0,0,0,0,%d,0" % (name.lower(), name, right))
        right += w + d.TOP_BAR_TAB_GAP
    tabs_start = width - right + d.TOP_BAR_TAB_GAP
    controls, placed = middle(news_left + news_width, tabs_start)
    lines += controls + ["", "[ALIGNMENT1]"] + rules + placed
    return "\n".join(lines) + "\n"


def main(out, work, render, opaque, save):
    pictures(out, work, render, opaque, save)
    folder = out / FOLDER
    folder.mkdir(parents=True, exist_ok=True)
    for skin, suffix in d.SKIN_SUFFIX.items():
        (folder / (TEMPLATES + suffix + ".ini")).write_text(templates_text(skin))
    for name in d.TOP_BAR_FILES:
        (folder / (name + ".ini")).write_text(layout_text())
