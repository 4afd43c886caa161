"""The program's design system and the layout of its skin pictures.

One description serves both designs: the pictures of skin 0 ("Design chiaro")
and skin 1 ("Design scuro", files with "_skin01") share every rectangle, so
the one surface.ini fits both; only the palette differs. Rectangles are
(left, top, right, bottom) with y from the picture's top row, on the 4-pixel
grid."""

GRID = 4
RADIUS_SMALL = 3
RADIUS_LARGE = 6
# Icons are drawn on a 16-pixel grid with one stroke width.
ICON_GRID = 16
ICON_STROKE = 1.5
FONT_FAMILY = "DejaVu Sans"
FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_BOLD_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# The key colour: only where a region is cut out of a picture.
KEY_COLOUR = (255, 0, 255)

# The palette of each design, by role.
PALETTES = {
    0: {
        "name": "Design chiaro",
        "window": (214, 219, 227),   # outer frame
        "surface": (241, 243, 246),  # panels
        "panel": (228, 232, 238),    # bars
        "well": (250, 251, 252),     # areas content lies in
        "line": (188, 195, 206),     # hairlines between areas
        "raised": (252, 252, 253),   # buttons at rest
        "hover": (222, 230, 244),
        "pressed": (196, 211, 236),
        "accent": (38, 99, 204),
        "accent_soft": (206, 222, 248),
        "accent_strong": (38, 99, 204),  # carries white text
        "caption": (44, 56, 78),     # the caption strip carries white text
        "caption_hover": (64, 78, 104),
        "caption_pressed": (30, 40, 58),
        "danger": (206, 58, 52),
        "text": (30, 36, 46),
        "text_muted": (84, 94, 110),
        "text_on_dark": (240, 243, 247),
        "monitor": (24, 26, 30),
    },
    1: {
        "name": "Design scuro",
        "window": (22, 24, 28),
        "surface": (36, 40, 47),
        "panel": (44, 49, 57),
        "well": (28, 31, 37),
        "line": (62, 69, 80),
        "raised": (54, 60, 70),
        "hover": (66, 74, 88),
        "pressed": (40, 70, 120),
        "accent": (86, 150, 250),
        "accent_soft": (44, 66, 102),
        "accent_strong": (44, 96, 186),
        "caption": (17, 19, 23),
        "caption_hover": (42, 46, 54),
        "caption_pressed": (60, 66, 78),
        "danger": (214, 72, 64),
        "text": (228, 232, 238),
        "text_muted": (160, 168, 182),
        "text_on_dark": (240, 243, 247),
        "monitor": (10, 11, 13),
    },
}

SKIN_SUFFIX = {0: "", 1: "_skin01"}

# The four states of the main frame's pictures: base, up, selected
# (pressed) and highlighted (mouse over).
STATES = {"": "base", "U": "up", "S": "pressed", "H": "hover"}

FRAME_SIZE = (1024, 256)
# MainFrameBkg*.bmp: (section, key) -> (rectangle, kind of drawing).
FRAME_PIECES = {
    ("MAINFRAME", "TITLE"): ((0, 0, 512, 32), "caption"),
    ("MAINFRAME", "CLOSE"): ((512, 0, 540, 20), "caption_close"),
    ("MAINFRAME", "MAXIMIZE"): ((544, 0, 572, 20), "caption_maximize"),
    ("MAINFRAME", "MINIMIZE"): ((576, 0, 604, 20), "caption_minimize"),
    # The project frames' buttons.
    ("MAINFRAME", "CHILD_CLOSE"): ((608, 0, 628, 16), "child_close"),
    ("MAINFRAME", "CHILD_MAXIMIZE"): ((632, 0, 652, 16), "child_maximize"),
    ("MAINFRAME", "CHILD_RESTORE"): ((656, 0, 676, 16), "child_restore"),
    ("MAINFRAME", "CHILD_MINIMIZE"): ((680, 0, 700, 16), "child_minimize"),
    # The frame's sides beside the menu bar, as high as the menu bar.
    ("MAINFRAME", "MENUBAR_STRIP"): ((704, 0, 768, 20), "strip"),
    ("MAINFRAME", "FILL_INFOBAR"): ((0, 44, 512, 68), "infobar"),
    ("VIDEO_MONITOR", "VIDEO_MONITOR_BKG"): ((0, 72, 384, 216), "monitor"),
    ("ARRANGER", "TRANSPORTBKG"): ((0, 216, 384, 256), "transport"),
    ("ARRANGER", "LEFTTOPEDGE"): ((512, 72, 528, 104), "edge_lt"),
    ("ARRANGER", "TOPEDGE"): ((528, 72, 784, 104), "edge_t"),
    ("ARRANGER", "RIGHTTOPEDGE"): ((784, 72, 800, 104), "edge_rt"),
    ("ARRANGER", "LEFTEDGE"): ((512, 104, 528, 168), "edge_l"),
    ("ARRANGER", "RIGHTEDGE"): ((784, 104, 800, 168), "edge_r"),
    ("ARRANGER", "LEFTBOTTOMEDGE"): ((512, 168, 528, 184), "edge_lb"),
    ("ARRANGER", "BOTTOMEDGE"): ((528, 168, 784, 184), "edge_b"),
    ("ARRANGER", "RIGHTBOTTOMEDGE"): ((784, 168, 800, 184), "edge_rb"),
    ("ARRANGER", "TOPEDGE_CONTROLS_BKG"): ((804, 72, 932, 104), "bar"),
    ("ARRANGER", "SCROLL_LEFT"): ((804, 108, 820, 124), "scroll_left"),
    ("ARRANGER", "SCROLL_RIGHT"): ((824, 108, 840, 124), "scroll_right"),
    ("ARRANGER", "HORIZONTAL_SCROLLBAR"): ((512, 188, 768, 204), "scrollbar"),
}

STORYBOARD_SIZE = (512, 128)
# StoryboardBkg.bmp.
STORYBOARD_PIECES = {
    ("STORYBOARD", "LEFTTOPEDGE"): ((0, 0, 16, 16), "edge_lt"),
    ("STORYBOARD", "TOPEDGE"): ((16, 0, 272, 16), "edge_t"),
    ("STORYBOARD", "RIGHTTOPEDGE"): ((272, 0, 288, 16), "edge_rt"),
    ("STORYBOARD", "LEFTEDGE"): ((0, 16, 16, 80), "edge_l"),
    ("STORYBOARD", "RIGHTEDGE"): ((272, 16, 288, 80), "edge_r"),
    ("STORYBOARD", "LEFTBOTTOMEDGE"): ((0, 80, 16, 96), "edge_lb"),
    ("STORYBOARD", "BOTTOMEDGE"): ((16, 80, 272, 96), "edge_b"),
    ("STORYBOARD", "RIGHTBOTTOMEDGE"): ((272, 80, 288, 96), "edge_rb"),
    ("STORYBOARD", "TRACKS_BKG"): ((296, 0, 424, 96), "tracks"),
    ("STORYBOARD", "HORIZONTAL_SCROLLBAR"): ((0, 100, 256, 116), "scrollbar"),
}

# TrackControls.bmp: the track heads' empty and full states; the empty one
# is cut into a window region at its key-coloured corners.
TRACK_CONTROLS_SIZE = (256, 64)
TRACK_CONTROL_SOURCES = 4
TRACK_CONTROL_EMPTY = (0, 0, 120, 56)
TRACK_CONTROL_FULL = (128, 0, 248, 56)

# The storyboard's slide (Bitmaps/Default/sb_slide*.bmp) and its parts.
SLIDE_SIZE = (120, 100)
SLIDE_RECTS = {
    "SLIDE_FRAME": (8, 8, 112, 60),
    "AUDIO_BTN": (8, 64, 24, 80),
    "ROTATE_BTN": (28, 64, 44, 80),
    "TITLE_BTN": (48, 64, 64, 80),
    "FX_BTN": (96, 64, 112, 80),
    # The name and the duration on the slide's dark band.
    "TEXT": (8, 84, 56, 96),
    "TIME": (56, 84, 114, 96),
    "TRANSITION_TEXT": (0, 40, 24, 60),
}
SLIDE_NUMBERS = {"SLIDE_SPACING": (24,), "DRAGDROP_OFFSET": (8, 8), "TRANSITION_OFFSET": (0, 20)}
DRAG_SLIDE_FRAME = (8, 8, 112, 60)
TRANSITION_SIZE = (24, 60)
# The curve editor's tool chooser buttons.
TOOL_BUTTON_SIZE = 30
# The tempo wizard's click-fader thumb (one look); the tempo finder's
# fader thumb and groove.
CLICK_THUMB_SIZE = (11, 18)
FINDER_THUMB_SIZE = (30, 18)
FINDER_FADER_SIZE = (150, 18)
# The tempo finder's picture buttons: (width, height, glyph or None), each
# drawn up (_u) and down (_d); the caption of a face without a glyph is
# the button's own text.
FINDER_BUTTONS = {
    "MBBtn_150_30": (150, 30, None), "MBBtn_100_18": (100, 18, None), "MBBtn_75_18": (75, 18, None),
    "MBBtn_60_18": (60, 18, None),
    "MBBtnBPMMinus": (24, 16, "minus"), "MBBtnBPMPlus": (24, 16, "plus"),
    "MBBtnBeatMinus": (24, 16, "minus"), "MBBtnBeatPlus": (24, 16, "plus"),
    "MBBtnOffBeatMinus": (24, 16, "minus"), "MBBtnOffBeatPlus": (24, 16, "plus"),
}
AR_TRANSITION_SIZES = {"ar_transition_default": (24, 24), "ar_transition_small": (12, 12)}
# (picture, kind) of the slide states.
SLIDES = {
    "sb_slide": "normal",
    "sb_slide_selected": "selected",
    "sb_slide_mouse": "hover",
    "sb_slide_selected_mouse": "selected_hover",
    "sb_slide_still": "normal",
    "sb_slide_still_selected": "selected",
    "sb_slide_still_mouse": "hover",
    "sb_slide_still_selected_mouse": "selected_hover",
    "sb_slide_dragdrop": "drag",
}

# The caption's bitmap font: Latin-1 glyphs from the space on. The main
# window's caption is large; the skinned dialogs' captions are of the
# dialogs' caption height.
CAPTION_FONT = "zqgui.4.0/Fonts/helvetica_neue"
CAPTION_FONT_PIXELS = 26
DIALOG_CAPTION_FONT = "zqgui.4.0/fonts/zqgui4_0_caption"
DIALOG_CAPTION_FONT_PIXELS = 14
CAPTION_FONT_CODES = range(32, 256)


# (light, dark) pens of the objects: deep on the light bodies, bright on the
# dark ones.
OBJECT_PENS = (((0, 0, 110), (150, 180, 255)), ((120, 0, 0), (255, 150, 140)), ((0, 90, 0), (140, 220, 150)),
               ((110, 0, 110), (230, 150, 230)), ((0, 90, 110), (120, 210, 230)), ((130, 70, 0), (240, 190, 120)),
               ((60, 60, 60), (210, 214, 220)), ((40, 0, 160), (190, 170, 255)))
# (light, dark) colours of the time line's range types; the time line's
# font colour stands on them.
RANGE_COLOURS = (((92, 140, 230), (44, 84, 160)), ((232, 120, 80), (150, 66, 36)), ((96, 180, 110), (36, 112, 56)),
                 ((200, 110, 200), (120, 56, 120)))


# The empty project's hint in the dark design: light enough for its black text.
HINT_DARK = (120, 160, 230)


def rgb(colour):
    return "%d,%d,%d,0" % colour


def surface_values(palette_light, palette_dark):
    """Colours and fonts of surface.ini: (section, key) -> value. Keys the
    common skin table reads per design get a "_SKIN01" twin."""
    def pair(section, key, light, dark):
        return {(section, key): rgb(light), (section, key + "_SKIN01"): rgb(dark)}

    def both(section, key, role):
        return pair(section, key, palette_light[role], palette_dark[role])

    values = {}
    for key, role in (("COMMON_COLOR_TEXT_NORMAL", "text"), ("COMMON_COLOR_TEXT_MENUBUTTON_ALTERNATE", "text_muted"),
                      ("COMMON_COLOR_TEXT_MENUBUTTON_PULLDOWN_ACTIVE", "accent"),
                      ("COMMON_COLOR_TEXT_MENUBUTTON_HIGHLIGHT", "accent"), ("COMMON_COLOR_TEXT_ZOOM_BUTTON", "text"),
                      ("COMMON_COLOR_TEXT_VIDEO_MONITOR_BUTTONS", "text"),
                      ("COMMON_COLOR_WORK_DISPLAY_TEXT", "text"),
                      ("COMMON_COLOR_WORK_DISPLAY_TRIANGLE", "accent"),
                      ("COMMON_COLOR_WORK_DISPLAY_FRAME", "line"),
                      ("COMMON_COLOR_WORK_DISPLAY_PROGRESS_BAR", "accent")):
        values.update(both("MAINFRAME", key, role))
    # The displays sit on the dark transport band in both designs.
    for key in ("COMMON_COLOR_TEXT_CPU_DISPLAY", "COMMON_COLOR_TEXT_BPM_DISPLAY",
                "COMMON_COLOR_TEXT_RASTER_DISPLAY", "COMMON_COLOR_TEXT_PLAY_POSITION"):
        values.update(both("MAINFRAME", key, "text_on_dark"))
    for key, role in (("EVEN_TRACK_COLOR", "well"), ("ODD_TRACK_COLOR", "surface"),
                      ("GADGET_UNSELECTED_TEXT_COLOR", "text"), ("GADGET_SELECTED_TEXT_COLOR", "accent"),
                      ("GADGET_HIGHLIGHT_TEXT_COLOR", "accent"), ("GADGET_DISABLED_TEXT_COLOR", "text_muted"),
                      ("COMMON_COLOR_GRID_TEXT_NORMAL", "text_muted"),
                      ("COMMON_COLOR_GRID_TEXT_HIGHLIGHT", "text"), ("COMMON_COLOR_GRID_TRACK_NORMAL", "line"),
                      ("COMMON_COLOR_GRID_TRACK_HIGHLIGHT", "accent"), ("COMMON_COLOR_TRACK_TOP", "line"),
                      ("COMMON_COLOR_TRACK_BOTTOM", "well"), ("COMMON_COLOR_TRACK_CUT", "danger"),
                      ("COMMON_COLOR_RUBBER_TRACK", "text"), ("COMMON_COLOR_RUBBER_OBJECT", "accent")):
        values.update(both("ARRANGER", key, role))
    # The cameras keep their colours in both designs.
    for key, colour in (("COMMON_COLOR_MULTICAM_1", (181, 165, 213)), ("COMMON_COLOR_MULTICAM_2", (187, 119, 57)),
                        ("COMMON_COLOR_MULTICAM_3", (12, 177, 233)), ("COMMON_COLOR_MULTICAM_4", (69, 158, 65)),
                        ("COMMON_COLOR_MULTICAM_MASTERAUDIO", (0, 0, 150))):
        values.update(pair("ARRANGER", key, colour, colour))
    # The skinned menus and the help pictures' text.
    for key, role in (("COMMON_COLOR_MENU_TEXT_NORMAL", "text"), ("COMMON_COLOR_MENU_TEXT_SELECTED", "text_on_dark"),
                      ("COMMON_COLOR_MENU_TEXT_DISABLED", "text_muted"), ("COMMON_COLOR_MENU_BKG_NORMAL", "surface"),
                      ("COMMON_COLOR_MENU_BKG_SELECTED", "accent_strong")):
        values.update(both("MENU_COLORS", key, role))
    values.update(both("HELP_IMAGE", "TextColor", "text"))
    # The project frames' caption, drawn by the window layer, takes the dark
    # design's bar under its buttons; the light design keeps the system's.
    for key, role in (("CHILD_CAPTION_ACTIVE", "panel"), ("CHILD_CAPTION_INACTIVE", "surface"),
                      ("CHILD_CAPTION_TEXT", "text"), ("CHILD_CAPTION_TEXT_INACTIVE", "text_muted"),
                      ("CHILD_FRAME_BORDER", "line")):
        values[("MAINFRAME", key + "_SKIN01")] = rgb(palette_dark[role])
    # The empty project's hint is written in black, which the DC holds, in both designs.
    values.update(pair("ARRANGER", "EMPTY_VIP_HINT_BKGCLR", palette_light["accent_soft"], HINT_DARK))
    values[("ARRANGER", "EMPTY_VIP_HINT_WIDTH")] = "320,0,0,0"
    # Slide texts stand on the slide's dark name band in both designs.
    for key in ("SB_TEXT_COLOR", "SB_TEXT_COLOR_SELECTED"):
        values.update(both("ARRANGEMENT_OBJECT", key, "text_on_dark"))
    for key, role in (("OBJECT_BORDER", "line"), ("SEL_OBJECT_BORDER", "accent"),
                      ("SEL_OBJECT_TITLE_BG", "accent"), ("SEL_OBJECT_TITLE_FG", "text_on_dark"),
                      ("OBJECT_VOL_HANDLES", "accent"), ("SEL_OBJECT_VOL_HANDLES", "accent"),
                      ("OBJECT_START_END_HANDLES", "text_muted"), ("SEL_OBJECT_START_END_HANDLES", "accent"),
                      ("OBJECT_VOLUME_LINE", "accent"), ("SEL_OBJECT_VOLUME_LINE", "accent"),
                      ("OBJECT_FILMSTRIP", "monitor"), ("SEL_OBJECT_FILMSTRIP", "monitor"),
                      ("NO_CONTENT_OBJECT", "surface"), ("OBJECT_WAVE_SHADOW", "line")):
        values.update(both("ARRANGEMENT_OBJECT", key, role))
    # An object's body, its caption band and the name on it; a title's body.
    for key, light, dark in (("OBJECT_BACKGROUND_COLOR_1", (216, 224, 236), palette_dark["raised"]),
                             ("OBJECT_TITLE_BG", (236, 240, 246), palette_dark["hover"]),
                             ("OBJECT_TITLE_FG", (60, 60, 60), palette_dark["text"]),
                             ("OBJECT_BACKGROUND_COLOR_TTL", (255, 209, 94), (120, 92, 30)),
                             ("SEL_OBJECT_BKG", (226, 236, 252), palette_dark["pressed"]),
                             ("SEL_OBJECT_FG", (20, 60, 140), palette_dark["text"])):
        values.update(pair("ARRANGEMENT_OBJECT", key, light, dark))
    # The pens of the objects' waveforms and names, chosen by the file's name.
    for i in range(32):
        light, dark = OBJECT_PENS[i % len(OBJECT_PENS)]
        values.update(pair("ARRANGEMENT_OBJECT", "OBJECT_FOREGROUND_COLOR_%d" % (i + 1), light, dark))
    # The status line on the bottom bar's picture (FILL_INFOBAR), per screen layout.
    for section, right in (("MAINFRAME", 300), ("MAINFRAME_800x600", 240), ("MAINFRAME_1280x1024", 380)):
        values[(section, "STATUSBAR")] = "4,2,%d,22" % right
    # Fonts: height, weight, underline, italic.
    for section, key, font in (("MAINFRAME", "COMMON_FONT_NORMAL", "-12,400,0,0"),
                               ("ARRANGER", "GADGET_UNSELECTED_TEXT_FONT", "-11,400,0,0"),
                               ("ARRANGER", "GADGET_SELECTED_TEXT_FONT", "-11,700,0,0"),
                               ("ARRANGER", "TRACK_FRAMEBKG_FONT", "-11,400,0,0"),
                               ("ARRANGEMENT_OBJECT", "SB_TEXT_FONT", "-10,400,0,0"),
                               ("ARRANGEMENT_OBJECT", "TL_TITLE_FONT", "-11,700,0,0")):
        values[(section, key)] = font
    # The time line's range colours and ruler geometry.
    values.update(both("TIMELINE", "fontColor", "text"))
    for i in range(16):
        light, dark = RANGE_COLOURS[i % len(RANGE_COLOURS)]
        values.update(pair("TIMELINE", "RangeColor_%02d" % i, light, dark))
    values.update(both("TIMELINE", "UpperFrameColor", "line"))
    values.update(both("TIMELINE", "LowerFrameColor", "well"))
    values[("TIMELINE", "YPosition")] = "0,15,0,24"
    values[("TIMELINE", "GridOffsetRect")] = "-4,-20,4,0"
    # The marker strip: the 20 pixels above the first track.
    values[("TIMELINE", "GridMarkerAreaOffset")] = "-20,0"
    values[("TIMELINE", "GridYOffsetSmallest")] = "-1,-2"
    values[("TIMELINE", "GridYOffsetSmall")] = "-1,-4"
    values[("TIMELINE", "GridObjectBordersOffsetRect")] = "-5,-18,11,-1"
    values[("TIMELINE", "GridObjectBordersOffsetLine")] = "-15,-2"
    return values


# Text on pictures the checks measure: (picture, kind, text role,
# background role) per design.
TEXT_PAIRS = [
    ("caption", "text_on_dark", "caption"),
    ("slide name", "text_on_dark", "caption"),
    ("bars", "text", "panel"),
    ("arranger", "text", "well"),
    ("menus", "text", "surface"),
    ("muted", "text_muted", "surface"),
]

# The time line's START (1) and END (2) markers: picture and colour role.
MARKER_SIZE = (11, 12)
MARKERS = {1: ("MarkerStart", "accent"), 2: ("MarkerEnd", "danger")}

# The project selector's tile and its thumbnail's place on it.
VIP_TILE_SIZE = (160, 112)
VIP_TILE_THUMB = (8, 8, 152, 80)
# The multi-line storyboard's slide and its thumbnail's place (the slide
# less its thumbnail borders 4 4 4 20).
ML_SLIDE_SIZE = (160, 120)
ML_SLIDE_THUMB = (4, 4, 156, 100)

# The main window's top bar (zqgui.4.0/mainscreen/TopToolbar*.ini): the
# menu buttons from the left, the screen-mode tabs at the right end. Each
# button is as wide as its text at TOP_BAR_TEXT_PIXELS plus its padding,
# rounded up to the grid; the bar's background is the "panel" role.
TOP_BAR_HEIGHT = 32
TOP_BAR_BUTTON_TOP = 4
TOP_BAR_BUTTON_HEIGHT = 24
TOP_BAR_MARGIN = 8
TOP_BAR_GAP = 2
TOP_BAR_TAB_GAP = 4
TOP_BAR_PADDING = 12
TOP_BAR_TEXT_PIXELS = 12
TOP_BAR_MENUS = (("IDC_PBMENU_DATEI", "File"), ("IDC_PBMENU_BEARB", "Modifica"), ("IDC_PBMENU_EFFEKTE", "Effetti"),
                 ("IDC_PBMENU_FENSTER", "Finestra"), ("IDC_PBMENU_SERVICES", "Online"),
                 ("IDC_PBMENU_WIZARD", "Assistente"), ("IDC_PBMENU_HILFE", "?"))
# The news feed's opener, after the menus; shown by the program when it has a feed.
TOP_BAR_NEWS = ("ID_MAIN_LED", "News")
TOP_BAR_TABS = (("IDC_QVARNET_TAB1", "Importazione"), ("IDC_QVARNET_TAB2", "Montaggio"),
                ("IDC_QVARNET_TAB3", "Masterizzazione"))
# Between the menus and the tabs: the main window's title, as wide as the
# room allows, then the bar's work display of TOP_BAR_WORK_DISPLAY pixels
# just before the tabs. On a bar too narrow for them both shrink to nothing.
TOP_BAR_CAPTION = "IDC_GENERALCONTROLS_STC_CAPTION"
TOP_BAR_WORK = "IDC_WORK_DISPLAY"
TOP_BAR_WORK_DISPLAY = 180
TOP_BAR_CAPTION_GAP = 12
# One layout per main screen mode: record and import, edit, burn.
TOP_BAR_FILES = ("TopToolbarImport", "TopToolbar", "TopToolbarBurn")
# The pictures of a button, fitted to its size with their corners kept.
TOP_BAR_PICTURE = (32, 24)

# The program settings' tab buttons and push buttons
# (zqgui.4.0/CSystemSettingsTemplates.ini): a tab face the size of its
# template's placement, a button face whose 3-pixel frame is kept when the
# button stretches it; one picture per button state.
SETTINGS_TAB_SIZE = (96, 22)
# The tabs of an object's properties hold longer names.
OBJECT_TAB_SIZE = (150, 22)
SETTINGS_BUTTON_SIZE = (160, 24)
# The menu-style drop-down list's face and the width of its arrow part.
MENU_COMBO_SIZE = (58, 22)
MENU_COMBO_ARROW = 18
SETTINGS_STATES = ("", "_pressed", "_hilite", "_disabled")
