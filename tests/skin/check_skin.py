#!/usr/bin/python3
"""Checks the rendered skin against what the program reads of it: every
picture and key the loaders in src/ name exists in both designs, every
rectangle lies inside its picture, the key colour appears only where a
region is cut, and text colours reach a contrast of 4.5:1 on the pixels
they are drawn on. Usage: check_skin.py SKIN_FOLDER SOURCE_ROOT"""

import re
import sys
import unittest
from pathlib import Path

from PIL import Image

SKIN = Path(sys.argv[1])
ROOT = Path(sys.argv[2])
sys.dont_write_bytecode = True
sys.path.insert(0, str(ROOT / "resources/skin/src"))
import design  # noqa: E402

SECTIONS = ("MAINFRAME", "ARRANGER", "STORYBOARD", "VIDEO_MONITOR", "ARRANGEMENT_OBJECT", "TIMELINE")
DESIGNS = ("", "_skin01")
KEY = (255, 0, 255)


def read_ini(path):
    """section -> {KEY in upper case: value}; keys keep trailing blanks."""
    sections, current = {}, None
    for line in path.read_text().splitlines():
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            current = sections.setdefault(stripped[1:-1].upper(), {})
        elif current is not None and "=" in line and not stripped.startswith(";"):
            key, value = line.split("=", 1)
            current[key.lstrip().upper()] = value.strip()
    return sections


def numbers(value):
    return [int(v) for v in value.split(",")]


def sources():
    return [(p, p.read_text(errors="replace")) for p in (ROOT / "src").rglob("*.cpp")]


def keys_read():
    """(section, key) pairs the sources name together, with the numbered
    keys their formats make."""
    pair = re.compile(r'"(%s)",\s*"([^"%%]+)"' % "|".join(SECTIONS))
    found = {(m.group(1), m.group(2)) for _, text in sources() for m in pair.finditer(text)}
    found |= {("TIMELINE", "RangeColor_%02d" % i) for i in range(16)}
    found |= {("TIMELINE", k) for k in ("fontColor", "UpperFrameColor", "LowerFrameColor")}
    found |= {("ARRANGER", "trackctrl.source.path")}
    # The bottom bar's status line, per screen layout.
    found |= {(section, "STATUSBAR") for section in ("MAINFRAME", "MAINFRAME_800X600", "MAINFRAME_1280X1024")}
    # The object colours' loader formats its keys; only body 1 is set.
    found |= {("ARRANGEMENT_OBJECT", "OBJECT_FOREGROUND_COLOR_%d" % i) for i in range(1, 33)}
    found |= {("ARRANGEMENT_OBJECT", "OBJECT_BACKGROUND_COLOR_1")}
    # The edge loader takes its section as an argument.
    edges = ("LEFTTOPEDGE", "RIGHTTOPEDGE", "RIGHTBOTTOMEDGE", "LEFTBOTTOMEDGE", "TOPEDGE", "RIGHTEDGE", "BOTTOMEDGE",
             "LEFTEDGE")
    found |= {(section, key) for section in ("ARRANGER", "STORYBOARD") for key in edges}
    found |= {("ARRANGER", "trackctrl.source%s.placement.%s" % (n, state)) for n in ("", "_01", "_02", "_03")
              for state in ("empty", "full")}
    return found


# Readers that take a key as it stands, without the design's twin.
RAW_READER = re.compile(r'\b(ReadSkinColor|ReadSkinColorOr|ReadSkinRect|GetSkinRect|GetSkinPoint|ReadSkinQuad)\s*\(\s*'
                        r'"(%s)"\s*,\s*("[^"]*"|[^,)]+)' % "|".join(SECTIONS))
KEY_FORMAT = re.compile(r'"([A-Za-z_]*%[-0-9.]*l?d[A-Za-z_]*)"')
# Keys whose values only look like colours.
NOT_COLOURS = {("ARRANGER", "EMPTY_VIP_HINT_WIDTH")}


def colours_read_without_twin():
    """Calls that read a colour of the skin without the active design's
    "_SKIN<nn>" twin: a colour key given as it stands, or a key formatted
    into a variable by a file that builds no twins."""
    found = []
    for path, text in sources():
        builds_twins = re.search(r"_SKIN%02d", text, re.IGNORECASE) is not None
        for m in RAW_READER.finditer(text):
            section, key = m.group(2), m.group(3).strip()
            if key.startswith('"'):
                keys = [key.strip('"')]
            elif builds_twins:
                continue
            else:
                keys = [f % n for f in KEY_FORMAT.findall(text) for n in range(33)]
            if any(is_colour(section, k) for k in keys):
                found.append("%s: %s(%s, %s)" % (path.relative_to(ROOT), m.group(1), section, key))
    return found


def pictures_read():
    """Skin pictures the sources load by name: the main window's files and
    the slide and transition pictures of Bitmaps/Default."""
    names = set()
    for _, text in sources():
        names |= {m for m in re.findall(r'"[Bb]itmaps\\\\([A-Za-z_]+\.bmp)"', text)}
        names |= {"default/%s.bmp" % m for m in re.findall(r'"((?:sb|ar)_(?:slide|transition)[a-z_]*)"', text)
                  if not m.endswith("_")}
        names |= {"default/%s.bmp" % m for m in re.findall(r'"(PlaceHolderIcon)"', text)}
    return names


def find(folder, name):
    """A file of the skin folder, in any case (the program's lookups ignore it)."""
    path = folder
    for part in name.split("/"):
        matches = [c for c in path.iterdir() if c.name.lower() == part.lower()] if path.is_dir() else []
        if not matches:
            return None
        path = matches[0]
    return path


def variant(name, suffix):
    stem, ext = name.rsplit(".", 1)
    return "%s%s.%s" % (stem, suffix, ext)


def luminance(colour):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in colour[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


INI = read_ini(SKIN / "default" / "surface.ini")


def is_colour(section, key):
    """Whether the light design sets the key to a colour: red, green, blue, 0."""
    value = INI.get(section, {}).get(key.upper())
    if value is None or (section, key) in NOT_COLOURS:
        return False
    try:
        n = numbers(value)
    except ValueError:
        return False
    return len(n) == 4 and n[3] == 0 and all(0 <= c <= 255 for c in n[:3])


def rect(section, key):
    return numbers(INI[section][key.upper()])


def colour(section, key, suffix):
    """The colour the program takes in a design: the "_SKIN01" twin first."""
    values = INI[section]
    value = values.get((key + suffix).upper(), values[key.upper()])
    return tuple(numbers(value)[:3])


class SkinCompleteness(unittest.TestCase):
    def test_every_key_a_loader_reads_is_in_the_skin(self):
        wanted = keys_read()
        self.assertGreater(len(wanted), 100)
        missing = sorted("%s %s" % k for k in wanted if k[1].upper() not in INI.get(k[0], {}))
        self.assertEqual(missing, [])

    def test_every_colour_a_loader_reads_has_its_dark_twin(self):
        colours = [k for k in keys_read() if is_colour(*k)]
        self.assertGreater(len(colours), 80)
        missing = sorted("%s %s_SKIN01" % k for k in colours if (k[1] + "_SKIN01").upper() not in INI[k[0]])
        self.assertEqual(missing, [])

    def test_every_colour_is_read_with_the_designs_twin(self):
        self.assertEqual(colours_read_without_twin(), [])

    def test_every_picture_a_loader_reads_exists_in_both_designs(self):
        wanted = pictures_read() | {"TrackControls.bmp", "StoryboardBkg.bmp", design.CAPTION_FONT + ".bmp"}
        self.assertIn("default/sb_slide.bmp", wanted)
        self.assertIn("MainFrameBkgS.bmp", wanted)
        missing = [variant(n, s) for n in sorted(wanted) for s in DESIGNS
                   if not find(SKIN, variant(n, s)) and not n.startswith("zqgui")]
        self.assertEqual(missing, [])

    def test_no_key_stands_twice_in_a_section(self):
        # The reader takes the first of equal names, blanks around them trimmed.
        seen, twice, current = set(), [], None
        for line in (SKIN / "default" / "surface.ini").read_text().splitlines():
            stripped = line.strip()
            if stripped.startswith("["):
                current = stripped.upper()
            elif "=" in line and not stripped.startswith(";"):
                name = (current, line.split("=", 1)[0].strip().upper())
                if name in seen:
                    twice.append("%s %s" % name)
                seen.add(name)
        self.assertEqual(twice, [])

    def test_designs_keep_each_pictures_size(self):
        for path in SKIN.rglob("*_skin01.bmp"):
            base = path.with_name(path.name.replace("_skin01", ""))
            # The program's skin folder holds the drawn pictures and the shipped ones.
            if not base.exists():
                base = ROOT / "resources/skin" / base.relative_to(SKIN)
            self.assertEqual(Image.open(path).size, Image.open(base).size, path.name)

    def test_caption_font_describes_its_sheet(self):
        sheet = Image.open(SKIN / (design.CAPTION_FONT + ".bmp"))
        lines = Path(str(SKIN / design.CAPTION_FONT) + ".bmp.description.txt").read_text().splitlines()
        self.assertEqual(lines[0], "DejaVu Sans")
        widths = {int(line.split(". ")[1].split(":")[0]): int(line.split(": ")[1]) for line in lines[5:]}
        self.assertEqual(sum(widths.values()), sheet.size[0])
        self.assertEqual(int(lines[4]), sheet.size[1])
        # Every glyph from the space to the last Latin-1 letter; the letters carry ink.
        self.assertEqual(sorted(widths), list(range(32, 256)))
        x = sum(w for c, w in widths.items() if c < ord("A"))
        ink = sheet.convert("L").crop((x, 0, x + widths[ord("A")], sheet.size[1])).getextrema()
        self.assertLess(ink[0], 64)


class SkinGeometry(unittest.TestCase):
    def pieces(self):
        """(picture, section, key) of every rectangle cut out of a picture."""
        for (section, key) in design.FRAME_PIECES:
            yield "MainFrameBkg.bmp", section, key
        for (section, key) in design.STORYBOARD_PIECES:
            yield "StoryboardBkg.bmp", section, key
        for key in design.SLIDE_RECTS:
            if key != "TRANSITION_TEXT":
                yield "default/sb_slide.bmp", "ARRANGEMENT_OBJECT", key
        yield "default/sb_slide_dragdrop.bmp", "ARRANGEMENT_OBJECT", "DRAGDROP_SLIDE_FRAME "
        yield "default/sb_transition_default.bmp", "ARRANGEMENT_OBJECT", "TRANSITION_TEXT"
        for key in INI["ARRANGER"]:
            if key.startswith("TRACKCTRL.") and ".PLACEMENT." in key:
                yield "TrackControls.bmp", "ARRANGER", key

    def test_every_rectangle_lies_inside_its_picture(self):
        count = 0
        for picture, section, key in self.pieces():
            for suffix in DESIGNS:
                w, h = Image.open(find(SKIN, variant(picture, suffix))).size
                left, top, right, bottom = rect(section, key)
                self.assertTrue(0 <= left < right <= w and 0 <= top < bottom <= h,
                                "%s %s %s outside %dx%d" % (section, key, (left, top, right, bottom), w, h))
                count += 1
        self.assertGreater(count, 60)

    def test_key_colour_only_where_a_region_is_cut(self):
        cut = {"TrackControls.bmp": [rect("ARRANGER", k) for k in INI["ARRANGER"] if k.endswith(".PLACEMENT.EMPTY")]}
        # A slide's picture area is cut out whole: the clip's picture shows there.
        frame = rect("ARRANGEMENT_OBJECT", "SLIDE_FRAME")
        slides = {"default/%s.bmp" % name for name in design.SLIDES}
        for path in SKIN.rglob("*.bmp"):
            # The explorer's icon strips are image lists: the key colour is
            # their transparent colour.
            if "mixer" in path.parts or path.name.startswith("ImagesExplorer"):
                continue
            # The tempo wizard's click fader draws its thumb keyed, as every
            # skinned fader thumb.
            if path.name.startswith("CleaningThumb"):
                continue
            # The Media Pool's online button draws its globe keyed over its face.
            if path.name.startswith("explorer_online"):
                continue
            # The recorder's bottom-bar region shapes a window: its key
            # colour is what the shape cuts away.
            if path.name.startswith("BottomBarRegion"):
                continue
            # The album dialog's pictures are drawn keyed over the dialog.
            if path.name == "wait_for_server.bmp" or path.parent.name == "kebz":
                continue
            # The time line's markers are drawn keyed around their flag.
            if any(path.name.startswith(marker) for marker, _ in design.MARKERS.values()):
                continue
            name = path.relative_to(SKIN).as_posix().replace("_skin01", "")
            picture = Image.open(path).convert("RGB")
            regions = cut.get(name, []) + ([frame] if name in slides else [])
            keyed = 0
            w, h = picture.size
            data = picture.load()
            for y in range(h):
                for x in range(w):
                    if data[x, y] == KEY:
                        keyed += 1
                        self.assertTrue(any(r[0] <= x < r[2] and r[1] <= y < r[3] for r in regions),
                                        "%s: key colour at %d,%d" % (path.name, x, y))
            if name in slides:
                self.assertEqual(keyed, (frame[2] - frame[0]) * (frame[3] - frame[1]), path.name)
            elif regions:
                # The region's corners are cut, its middle is not.
                self.assertGreater(keyed, 0, path.name)
                r = regions[0]
                self.assertEqual(data[r[0], r[1]], KEY)
                self.assertNotEqual(data[(r[0] + r[2]) // 2, (r[1] + r[3]) // 2], KEY)


class SkinContrast(unittest.TestCase):
    def pixel(self, picture, suffix, x, y):
        return Image.open(find(SKIN, variant(picture, suffix))).convert("RGB").getpixel((x, y))

    def middle(self, picture, suffix, r):
        return self.pixel(picture, suffix, (r[0] + r[2]) // 2, (r[1] + r[3]) // 2 if r[3] - r[1] < 8 else r[1] + 2)

    def test_texts_reach_four_and_a_half_to_one(self):
        cases = []
        for suffix in DESIGNS:
            title = rect("MAINFRAME", "TITLE")
            # The caption's text is white, drawn on the caption strip.
            cases.append(("caption", (255, 255, 255), self.pixel("MainFrameBkg.bmp", suffix, title[0] + 20,
                                                                 (title[1] + title[3]) // 2)))
            for key in ("TEXT", "TIME"):
                r = rect("ARRANGEMENT_OBJECT", key)
                for slide in ("sb_slide", "sb_slide_selected", "sb_slide_mouse"):
                    text = colour("ARRANGEMENT_OBJECT", "SB_TEXT_COLOR_SELECTED" if "selected" in slide
                                  else "SB_TEXT_COLOR", suffix)
                    cases.append((slide + " " + key, text, self.pixel("default/%s.bmp" % slide, suffix,
                                                                      (r[0] + r[2]) // 2, (r[1] + r[3]) // 2)))
            info = rect("MAINFRAME", "FILL_INFOBAR")
            for state in ("", "U", "H"):
                cases.append(("info bar " + state, colour("MAINFRAME", "COMMON_COLOR_TEXT_NORMAL", suffix),
                              self.pixel("MainFrameBkg%s.bmp" % state, suffix, info[0] + 10, info[1] + 12)))
            transport = rect("ARRANGER", "TRANSPORTBKG")
            for key in ("COMMON_COLOR_TEXT_CPU_DISPLAY", "COMMON_COLOR_TEXT_PLAY_POSITION"):
                cases.append((key, colour("MAINFRAME", key, suffix),
                              self.pixel("MainFrameBkgU.bmp", suffix, transport[0] + 10, transport[1] + 20)))
            for track in ("EVEN_TRACK_COLOR", "ODD_TRACK_COLOR"):
                for key in ("GADGET_UNSELECTED_TEXT_COLOR", "COMMON_COLOR_GRID_TEXT_HIGHLIGHT"):
                    cases.append((track + " " + key, colour("ARRANGER", key, suffix),
                                  colour("ARRANGER", track, suffix)))
            # An object's name on its caption band, and its pens on its body.
            for text, back in (("OBJECT_TITLE_FG", "OBJECT_TITLE_BG"), ("SEL_OBJECT_FG", "SEL_OBJECT_BKG")):
                cases.append((text, colour("ARRANGEMENT_OBJECT", text, suffix),
                              colour("ARRANGEMENT_OBJECT", back, suffix)))
            for n in range(1, 9):
                cases.append(("pen %d" % n, colour("ARRANGEMENT_OBJECT", "OBJECT_FOREGROUND_COLOR_%d" % n, suffix),
                              colour("ARRANGEMENT_OBJECT", "OBJECT_BACKGROUND_COLOR_1", suffix)))
            cases.append(("empty project hint", (0, 0, 0), colour("ARRANGER", "EMPTY_VIP_HINT_BKGCLR", suffix)))
            for n in range(4):
                cases.append(("range %d" % n, colour("TIMELINE", "fontColor", suffix),
                              colour("TIMELINE", "RangeColor_%02d" % n, suffix)))
            for text, back in (("NORMAL", "NORMAL"), ("SELECTED", "SELECTED"), ("DISABLED", "NORMAL")):
                cases.append(("menu " + text, colour("MENU_COLORS", "COMMON_COLOR_MENU_TEXT_" + text, suffix),
                              colour("MENU_COLORS", "COMMON_COLOR_MENU_BKG_" + back, suffix)))
        self.assertGreater(len(cases), 30)
        weak = ["%s: %.2f" % (name, contrast(text, back)) for name, text, back in cases if contrast(text, back) < 4.5]
        self.assertEqual(weak, [])

    def test_the_designs_differ_where_they_should(self):
        # The dark design is darker behind the windows and lighter in its texts.
        light = self.pixel("background.bmp", "", 0, 0)
        dark = self.pixel("background.bmp", "_skin01", 0, 0)
        self.assertGreater(luminance(light), 4 * luminance(dark))
        self.assertGreater(luminance(colour("MAINFRAME", "COMMON_COLOR_TEXT_NORMAL", "_SKIN01")),
                           luminance(colour("MAINFRAME", "COMMON_COLOR_TEXT_NORMAL", "")))


class TopBar(unittest.TestCase):
    """The main window's top bar: its layouts, templates and pictures."""
    FOLDER = SKIN / "zqgui.4.0" / "mainscreen"

    def layouts(self):
        return [read_ini(self.FOLDER / (name + ".ini")) for name in design.TOP_BAR_FILES]

    def placed(self, layout, width):
        """name -> (left, right, top, bottom) with the bar at width pixels, the
        alignment rules worked in the order of their names as the dialog's
        layout manager does:
        an anchored edge lies at the reference's edge less the rule's value,
        the other edge follows unless the rule stretches, no width below 0."""
        placed = {name: numbers(keys["POSITION"]) for name, keys in layout.items()
                  if "POSITION" in keys and name != "DIALOG"}
        placed = {name: [left, right, top, bottom] for name, (left, top, right, bottom) in placed.items()}
        rules = layout.get("ALIGNMENT1", {})
        for rule in (rules[name] for name in sorted(rules)):
            fields = rule.replace(" ", "").split(",")
            window, reference = fields[0].upper(), fields[1].upper()
            ref = [0, width] if reference == "0" else placed[reference][:2]
            rect = placed[window]
            stretch = "ZQGUI_SIZEX" in fields[6]
            for edge, anchor, value in ((0, fields[2], int(fields[7])), (1, fields[4], int(fields[9]))):
                if anchor not in ("ZQGUI_LEFT", "ZQGUI_RIGHT"):
                    continue
                at = ref[0 if anchor == "ZQGUI_LEFT" else 1] - value
                if not stretch:
                    rect[1 - edge] += at - rect[edge]
                rect[edge] = at
            rect[1] = max(rect[0], rect[1])
        return {name: tuple(rect) for name, rect in placed.items()}

    def test_every_control_is_named_in_the_main_screen_table_and_fits_the_bar(self):
        table = (ROOT / "src/mainframe/MainScreenNameTable.cpp").read_text()
        names = set(re.findall(r'\{\d+, "(\w+)"\}', table))
        for layout in self.layouts():
            height = numbers(layout["DIALOG"]["POSITION"])[3]
            self.assertEqual(height, design.TOP_BAR_HEIGHT)
            placed = self.placed(layout, 1024)
            self.assertEqual(len(placed), len(design.TOP_BAR_MENUS) + len(design.TOP_BAR_TABS) + 3)
            for name, (left, right, top, bottom) in placed.items():
                self.assertIn(name, names)
                # At 1024 pixels the caption has no room left.
                empty = name == design.TOP_BAR_CAPTION and left == right
                self.assertTrue(0 <= top < bottom <= height and (left < right or empty), name)

    def test_neighbours_keep_apart_at_every_width(self):
        tabs = {n.upper() for n, _ in design.TOP_BAR_TABS}
        news = design.TOP_BAR_NEWS[0].upper()
        for layout in self.layouts():
            for width in (800, 1024, 1280, 1920, 1280, 800):
                placed = self.placed(layout, width)
                # The program hides the news opener where it would lie over
                # another control; from 1024 pixels on it has its room.
                others = [p for n, p in placed.items() if n != news and p[1] > p[0]]
                if any(l < placed[news][1] and placed[news][0] < r for l, r, _, _ in others):
                    self.assertLess(width, 1024)
                    del placed[news]
                menus_end = max(placed[n.upper()][1] for n, _ in design.TOP_BAR_MENUS)
                tabs_start = min(left for n, (left, _, _, _) in placed.items() if n in tabs)
                self.assertLessEqual(menus_end + design.TOP_BAR_MARGIN, tabs_start)
                self.assertLessEqual(tabs_start, width - design.TOP_BAR_MARGIN)
                # Neighbours never overlap; a control with no room is empty.
                spans = sorted((left, right) for left, right, _, _ in placed.values() if right > left)
                self.assertTrue(all(a[1] <= b[0] for a, b in zip(spans, spans[1:])), (width, spans))

    def test_the_work_display_keeps_its_width_and_the_caption_takes_the_rest(self):
        for layout in self.layouts():
            for width, caption in ((1280, 218), (1920, 858)):
                placed = self.placed(layout, width)
                left, right, _, _ = placed[design.TOP_BAR_WORK]
                self.assertEqual(right - left, design.TOP_BAR_WORK_DISPLAY, width)
                left, right, _, _ = placed[design.TOP_BAR_CAPTION]
                self.assertGreaterEqual(right - left, caption, width)
            placed = self.placed(layout, 800)
            self.assertEqual([r - l for l, r, _, _ in (placed[design.TOP_BAR_CAPTION], placed[design.TOP_BAR_WORK])],
                             [0, 0])
            # The display is a place the bar draws on, not a window of its own.
            self.assertNotIn("WS_VISIBLE", layout[design.TOP_BAR_WORK]["STYLE"])

    def test_templates_name_their_designs_pictures_and_texts_stand_out_on_them(self):
        for suffix in DESIGNS:
            templates = read_ini(self.FOLDER / ("TopToolbarTemplates%s.ini" % suffix))
            dibs = templates["GENERAL"]
            self.assertTrue(all(suffix in v for v in dibs.values()) if suffix else
                            all("_skin" not in v for v in dibs.values()))
            background = tuple(numbers(templates["DIALOG.TOPBAR"]["BACKGROUNDCOLOR"]))
            for name in ("BUTTON.TOPMENU", "BUTTON.TOPTAB"):
                t = templates[name]
                for picture_key, text_key in (("STANDARDBUTTONDIB", "TEXTCOLOR"), ("PRESSEDBUTTONDIB", "PRESSEDCOLOR"),
                                              ("HILITEBUTTONDIB", "MOUSEOVERCOLOR")):
                    picture = Image.open(self.FOLDER / dibs[t[picture_key].upper()]).convert("RGB")
                    w, h = picture.size
                    middle = picture.getpixel((w // 2, h // 2))
                    text = tuple(numbers(t[text_key]))
                    self.assertGreaterEqual(contrast(text, middle), 4.5, "%s %s %s" % (suffix, name, picture_key))
                    # The rounded corners blend into the bar.
                    self.assertLess(contrast(picture.getpixel((0, 0)), background), 1.1, suffix + picture_key)
            caption = templates["STATIC.TOPCAPTION"]
            self.assertEqual(tuple(numbers(caption["BACKGROUNDCOLOR"])), background)
            self.assertGreaterEqual(contrast(tuple(numbers(caption["TEXTCOLOR"])), background), 4.5, suffix)


class ArrangerWindow(unittest.TestCase):
    """The track area's layouts: the controls of the title band."""
    FOLDER = ROOT / "resources/skin/zqgui.4.0/mainscreen"

    def test_the_zoom_fader_sits_in_the_title_band_beside_the_other_controls(self):
        templates = read_ini(self.FOLDER.parent / "templates.ini")
        for name in ("CArrangerDrawModeWindow", "CArrangerDrawModeWindow_800"):
            layout = read_ini(self.FOLDER / (name + ".ini"))
            fader = layout["IDC_ZOOM_ARRANGEMENT"]
            self.assertEqual(fader["TYPE"], "CZQ_Fader", name)
            template = templates[fader["TEMPLATE"].upper()]
            self.assertIn("ZQF_HORIZONTAL", template["FLAGS"], name)
            left, top, right, bottom = numbers(fader["POSITION"])
            track = numbers(template["BACKGROUNDDIB.PLACEMENT"])
            self.assertEqual((right - left, bottom - top), (track[2] - track[0], track[3] - track[1]), name)
            spans = sorted(tuple(numbers(keys["POSITION"])) for keys in layout.values() if "POSITION" in keys)
            self.assertTrue(all(a[2] <= b[0] for a, b in zip(spans, spans[1:])), (name, spans))

    def test_the_narrow_title_bands_fit_an_800_pixel_screen(self):
        for name in ("CArrangerDrawModeWindow_800", "CStoryBoardDrawModeWindow_800"):
            layout = read_ini(self.FOLDER / (name + ".ini"))
            spans = sorted(tuple(numbers(keys["POSITION"])) for keys in layout.values() if "POSITION" in keys)
            self.assertTrue(all(a[2] <= b[0] for a, b in zip(spans, spans[1:])), (name, spans))
            # The window of an 800-pixel screen, less its frame.
            self.assertLessEqual(spans[-1][2], 780, name)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], warnings="ignore")
