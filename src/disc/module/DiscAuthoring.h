// The module's burn of a disc: the movies converted through the program,
// a DVD-Video folder made by dvdauthor from a description of one title set
// with a title per movie and a chapter at each of the movie's chapter
// markers, and an ISO image of that folder written by xorriso. The tools
// get their paths as arguments (no shell), the description is XML with
// every text escaped. Included once, by the module's library.
#pragma once

#include "disc/module/DiscMakerRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <cerrno>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace discauthoring {

// A title of the disc: its converted file and its chapters' starts in
// ticks of 1/48000 s.
struct Title {
    std::string file;
    std::vector<int64_t> chapters;
    // The movie's title: its project file's name without the extension.
    std::string name;
};

inline std::string XmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// "h:mm:ss.mmm" of a tick count.
inline std::string ChapterTime(int64_t ticks)
{
    const int64_t ms = ticks / 48;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    return text;
}

// A button of the disc's menu: its rectangle in the menu's frame (right and
// bottom exclusive) and the title and chapter it plays (from 1).
struct MenuButton {
    int x0, y0, x1, y1;
    int title, chapter;
};

// The disc's menu: its stream with the buttons' subpictures, where it
// loops back to (ticks of 1/48000 s) and its buttons.
struct Menu {
    std::string file;
    int64_t loopStart = 0;
    std::vector<MenuButton> buttons;
};

constexpr int kMenuButtonWidth = 64, kMenuButtonHeight = 44, kMenuButtonGap = 12, kMenuButtonsPerRow = 8;
constexpr size_t kMostMenuButtons = 32;

// One button per chapter (a title without chapters gets one for its
// start), in rows of eight across the lower part of the frame, at most 32.
inline std::vector<MenuButton> MenuButtons(const std::vector<Title>& titles, int width, int height)
{
    std::vector<MenuButton> buttons;
    for (size_t t = 0; t < titles.size(); ++t) {
        const size_t chapters = std::max<size_t>(1, titles[t].chapters.size());
        for (size_t c = 0; c < chapters && buttons.size() < kMostMenuButtons; ++c)
            buttons.push_back({0, 0, 0, 0, static_cast<int>(t + 1), static_cast<int>(c + 1)});
    }
    const int rows = static_cast<int>((buttons.size() + kMenuButtonsPerRow - 1) / kMenuButtonsPerRow);
    const int rowStep = kMenuButtonHeight + kMenuButtonGap;
    // The rows end above the bottom tenth, which a television may cut.
    const int top = (height - height / 10 - rows * rowStep) & ~1;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const int row = static_cast<int>(i) / kMenuButtonsPerRow, column = static_cast<int>(i) % kMenuButtonsPerRow;
        const int inRow = std::min<int>(kMenuButtonsPerRow,
                                        static_cast<int>(buttons.size()) - row * kMenuButtonsPerRow);
        const int left = (width - inRow * (kMenuButtonWidth + kMenuButtonGap) + kMenuButtonGap) / 2;
        MenuButton& b = buttons[i];
        b.x0 = left + column * (kMenuButtonWidth + kMenuButtonGap);
        b.y0 = top + row * rowStep;
        b.x1 = b.x0 + kMenuButtonWidth;
        b.y1 = b.y0 + kMenuButtonHeight;
    }
    return buttons;
}

// A picture of the menu's frame in the colours of its subpictures (an
// index a pixel, rows top down); colour 0 is transparent.
enum MenuColour : uint8_t { kClear = 0, kWhite = 1, kYellow = 2, kRed = 3 };

struct MenuLayer {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;

    MenuLayer(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, kClear) {}
    void Fill(int x0, int y0, int x1, int y1, MenuColour colour)
    {
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                pixels[static_cast<size_t>(y) * width + x] = colour;
    }
    void Frame(const MenuButton& b, int thickness, MenuColour colour)
    {
        Fill(b.x0, b.y0, b.x1, b.y0 + thickness, colour);
        Fill(b.x0, b.y1 - thickness, b.x1, b.y1, colour);
        Fill(b.x0, b.y0, b.x0 + thickness, b.y1, colour);
        Fill(b.x1 - thickness, b.y0, b.x1, b.y1, colour);
    }
};

// Digits of five by seven dots, a row a byte, the left dot the highest of
// five bits.
inline const uint8_t* DigitDots(int digit)
{
    static const uint8_t dots[10][7] = {
        {14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},    {14, 17, 1, 2, 4, 8, 31},   {31, 2, 4, 2, 1, 17, 14},
        {2, 6, 10, 18, 31, 2, 2},     {31, 16, 30, 1, 1, 17, 14}, {6, 8, 16, 30, 17, 17, 14}, {31, 1, 2, 4, 8, 8, 8},
        {14, 17, 17, 14, 17, 17, 14}, {14, 17, 17, 15, 1, 2, 12},
    };
    return dots[digit];
}

// The button's number (1 up) centred in it, each dot four pixels wide.
inline void DrawButtonNumber(MenuLayer& layer, const MenuButton& b, int number, MenuColour colour)
{
    constexpr int kDot = 4, kDigitWidth = 6 * kDot;
    const std::string text = std::to_string(number);
    const int textWidth = static_cast<int>(text.size()) * kDigitWidth - kDot;
    int x = (b.x0 + b.x1 - textWidth) / 2;
    const int y = (b.y0 + b.y1 - 7 * kDot) / 2;
    for (char c : text) {
        const uint8_t* rows = DigitDots(c - '0');
        for (int r = 0; r < 7; ++r)
            for (int d = 0; d < 5; ++d)
                if (rows[r] & (16 >> d))
                    layer.Fill(x + d * kDot, y + r * kDot, x + (d + 1) * kDot, y + (r + 1) * kDot, colour);
        x += kDigitWidth;
    }
}

inline uint32_t PngCrc(const uint8_t* data, size_t size, uint32_t crc = 0xffffffffu)
{
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc;
}

inline void PutBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(value >> shift);
}

inline void PngChunk(std::string& out, const char type[4], const std::string& data)
{
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutBigEndian(out, PngCrc(reinterpret_cast<const uint8_t*>(typed.data()), typed.size()) ^ 0xffffffffu);
}

// The layer as a paletted PNG file (spumux reads no other picture here);
// its data in stored deflate blocks, which every reader takes.
inline bool WritePng(const std::string& path, const MenuLayer& layer)
{
    std::string raw;
    for (int y = 0; y < layer.height; ++y) {
        raw += '\0'; // no row filter
        raw.append(reinterpret_cast<const char*>(layer.pixels.data()) + static_cast<size_t>(y) * layer.width,
                   static_cast<size_t>(layer.width));
    }
    std::string deflated = "\x78\x01";
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t length = std::min<size_t>(65535, raw.size() - at);
        deflated += static_cast<char>(at + length >= raw.size() ? 1 : 0);
        deflated += static_cast<char>(length & 0xff);
        deflated += static_cast<char>(length >> 8);
        deflated += static_cast<char>(~length & 0xff);
        deflated += static_cast<char>((~length >> 8) & 0xff);
        deflated.append(raw, at, length);
    }
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(deflated, (b << 16) | a);
    std::string header, png = "\x89PNG\r\n\x1a\n";
    PutBigEndian(header, static_cast<uint32_t>(layer.width));
    PutBigEndian(header, static_cast<uint32_t>(layer.height));
    header += std::string("\x08\x03\x00\x00\x00", 5); // 8-bit palette indices
    PngChunk(png, "IHDR", header);
    PngChunk(png, "PLTE", std::string("\x00\x00\x00\xff\xff\xff\xff\xdc\x00\xe6\x28\x28", 12));
    PngChunk(png, "tRNS", std::string("\x00\xff\xff\xff", 4));
    PngChunk(png, "IDAT", deflated);
    PngChunk(png, "IEND", "");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    return std::fclose(out) == 0 && written;
}

// The three subpicture layers of the menu: the buttons as always shown
// (white frames and numbers), highlighted (yellow) and selected (red).
inline bool WriteMenuLayers(const std::vector<MenuButton>& buttons, int width, int height, const std::string& shown,
                            const std::string& highlighted, const std::string& selected)
{
    MenuLayer normal(width, height), highlight(width, height), select(width, height);
    for (size_t i = 0; i < buttons.size(); ++i) {
        normal.Frame(buttons[i], 2, kWhite);
        DrawButtonNumber(normal, buttons[i], static_cast<int>(i + 1), kWhite);
        highlight.Frame(buttons[i], 4, kYellow);
        select.Frame(buttons[i], 4, kRed);
    }
    return WritePng(shown, normal) && WritePng(highlighted, highlight) && WritePng(selected, select);
}

// The window of a picture menu where the disc's movie plays: 4:3, half the
// frame wide, centred above the buttons.
struct MenuWindow {
    int x0, y0, x1, y1;
};

inline MenuWindow PictureMenuWindow(int width, int height)
{
    const int w = width / 2 & ~1, h = (w * 3 / 4) & ~1;
    const int left = (width - w) / 2, top = height / 10 & ~1;
    return {left, top, left + w, std::min(top + h, height)};
}

constexpr int kMenuWindowFrame = 4;

// A packed 24-bit bitmap (rows bottom up) of that size, black.
inline std::vector<uint8_t> BlankBitmap(int width, int height)
{
    const size_t stride = static_cast<size_t>(width * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> bitmap(sizeof(TDibHeader) + stride * static_cast<size_t>(height), 0);
    const TDibHeader header{40, width, height, 1, 24, 0, static_cast<uint32_t>(stride * height), 0, 0, 0, 0};
    std::memcpy(bitmap.data(), &header, sizeof header);
    return bitmap;
}

inline uint8_t* BitmapPixel(std::vector<uint8_t>& bitmap, int width, int height, int x, int row)
{
    const size_t stride = static_cast<size_t>(width * 3 + 3) & ~size_t{3};
    return bitmap.data() + sizeof(TDibHeader) + stride * static_cast<size_t>(height - 1 - row) + 3 * x;
}

// The source picture (24-bit, rows bottom up when its height is positive)
// scaled over the whole frame, nearest pixel, the window framed in white.
inline std::vector<uint8_t> ScaledMenuPicture(const TDibHeader& source, const uint8_t* bits, int width, int height,
                                              const MenuWindow& window)
{
    std::vector<uint8_t> picture = BlankBitmap(width, height);
    const int sw = source.width, sh = source.height < 0 ? -source.height : source.height;
    const size_t stride = static_cast<size_t>(sw * 3 + 3) & ~size_t{3};
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const int sx = x * sw / width, srow = row * sh / height;
            const int memoryRow = source.height < 0 ? srow : sh - 1 - srow;
            std::memcpy(BitmapPixel(picture, width, height, x, row), bits + stride * memoryRow + 3 * sx, 3);
        }
    for (int row = window.y0 - kMenuWindowFrame; row < window.y1 + kMenuWindowFrame; ++row)
        for (int x = window.x0 - kMenuWindowFrame; x < window.x1 + kMenuWindowFrame; ++x)
            if (row >= 0 && row < height && x >= 0 && x < width)
                std::memset(BitmapPixel(picture, width, height, x, row), 0xff, 3);
    return picture;
}

// White (the picture shows) but in the window (the movie under it shows).
inline std::vector<uint8_t> MenuPictureAlpha(int width, int height, const MenuWindow& window)
{
    std::vector<uint8_t> alpha = BlankBitmap(width, height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            if (x < window.x0 || x >= window.x1 || row < window.y0 || row >= window.y1)
                std::memset(BitmapPixel(alpha, width, height, x, row), 0xff, 3);
    return alpha;
}

inline std::string ButtonName(size_t index) { return "b" + std::to_string(index + 1); }

// spumux's description of the menu's buttons over the whole menu, its
// length in ticks of 1/48000 s.
inline std::string SubpictureXml(const std::vector<MenuButton>& buttons, int64_t length, const std::string& shown,
                                 const std::string& highlighted, const std::string& selected)
{
    std::string xml = "<subpictures>\n  <stream>\n    <spu start=\"0:00:00.000\" end=\"" + ChapterTime(length) +
                      "\" force=\"yes\" "
                      "image=\"" +
                      XmlEscaped(shown) + "\" highlight=\"" + XmlEscaped(highlighted) + "\" select=\"" +
                      XmlEscaped(selected) + "\">\n";
    for (size_t i = 0; i < buttons.size(); ++i) {
        const MenuButton& b = buttons[i];
        xml += "      <button name=\"" + ButtonName(i) + "\" x0=\"" + std::to_string(b.x0) + "\" y0=\"" +
               std::to_string(b.y0) + "\" x1=\"" + std::to_string(b.x1) + "\" y1=\"" + std::to_string(b.y1) + "\"/>\n";
    }
    return xml + "    </spu>\n  </stream>\n</subpictures>\n";
}

// The menu of the video manager: each button plays its chapter; the menu
// plays to its end and goes on from its loop start.
inline std::string VideoManagerMenuXml(const Menu& menu)
{
    std::string xml = "      <pgc entry=\"title\">\n";
    for (size_t i = 0; i < menu.buttons.size(); ++i)
        xml += "        <button name=\"" + ButtonName(i) + "\">jump title " + std::to_string(menu.buttons[i].title) +
               " chapter " + std::to_string(menu.buttons[i].chapter) + ";</button>\n";
    xml += "        <vob file=\"" + XmlEscaped(menu.file) + "\"";
    if (menu.loopStart > 0) {
        const std::string loop = ChapterTime(menu.loopStart);
        xml += ">\n          <cell start=\"0:00:00.000\" end=\"" + loop + "\"/>\n          <cell start=\"" + loop +
               "\"/>\n        </vob>\n        <post>jump cell 2;</post>\n";
    } else {
        xml += "/>\n        <post>jump cell 1;</post>\n";
    }
    return xml + "      </pgc>\n";
}

inline std::string TitleSetXml(const std::string& folder, const std::vector<Title>& titles, bool ntsc,
                               const Menu* menu = nullptr)
{
    const std::string video = std::string("<video format=\"") + (ntsc ? "ntsc" : "pal") + "\"/>";
    // The menu's buttons play chapters of the title set: dvdauthor reaches
    // those from the video manager through its jump pads.
    std::string xml = "<dvdauthor dest=\"" + XmlEscaped(folder) + "\"" + (menu ? " jumppad=\"yes\"" : "") +
                      ">\n  <vmgm>\n    <menus>\n      " + video + "\n";
    if (menu)
        xml += VideoManagerMenuXml(*menu);
    xml += "    </menus>\n  </vmgm>\n";
    // A title set of its own for each title, so that title n lies in
    // VTS_nn_*.VOB, where a disc's backup finds the movie it belongs to.
    for (const Title& title : titles) {
        xml += "  <titleset>\n    <titles>\n      " + video + "\n";
        std::string chapters;
        for (int64_t at : title.chapters)
            chapters += (chapters.empty() ? "" : ",") + ChapterTime(at);
        xml += "      <pgc>\n        <vob file=\"" + XmlEscaped(title.file) + "\"";
        if (!chapters.empty())
            xml += " chapters=\"" + chapters + "\"";
        xml += "/>\n";
        // After a title the disc returns to its menu.
        if (menu)
            xml += "        <post>call vmgm menu 1;</post>\n";
        xml += "      </pgc>\n    </titles>\n  </titleset>\n";
    }
    return xml + "</dvdauthor>\n";
}

// The disc's description of its backup (Content.plv in the disc's root):
// the disc project's name, and for each title the movie it belongs to and
// where it lies on the disc (the drive letter is the reader's to replace).
inline std::string BackupDescriptor(const std::string& discProject, const std::vector<Title>& titles)
{
    std::string text = "[DISK]\r\nName=" + discProject + "\r\n";
    for (size_t i = 0; i < titles.size(); ++i) {
        char set[24];
        std::snprintf(set, sizeof set, "%02zu", i + 1);
        std::string name = titles[i].name.empty() ? "Title" + std::string(set) : titles[i].name;
        // A line break in a name would start a key of its own.
        std::replace_if(
            name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; }, '_');
        text += "[Track_" + std::to_string(i + 1) + "]\r\nOrigin=" + name + ".mpg\r\nFile=" + name +
                "\r\nPath=D:\\VIDEO_TS\\VTS_" + set + "_1.VOB\r\n";
    }
    return text;
}

// A file or folder of the disc image at `target`, for xorriso's graft
// points: "=" and "\\" of the source path escaped, so that no path of the
// user's is read as a graft point of its own.
inline std::string GraftPoint(const std::string& target, const std::string& source)
{
    std::string escaped;
    for (char c : source) {
        if (c == '=' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return target + "=" + escaped;
}

// The characters an ISO volume id may hold (upper-case letters, digits,
// "_"), at most 32 of them; "DISC" when none is left.
inline std::string VolumeId(const std::string& name)
{
    std::string id;
    for (char c : name) {
        if (id.size() == 32)
            break;
        if (c >= 'a' && c <= 'z')
            id += static_cast<char>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            id += c;
        else if (c == ' ' || c == '-' || c == '.')
            id += '_';
    }
    return id.empty() ? "DISC" : id;
}

// Runs a tool with its arguments and waits for it; true when it ended with
// 0. Its input and output may come from and go to files; `environment`
// adds to the program's own.
inline bool RunTool(const std::vector<std::string>& args, const std::string& input = {}, const std::string& output = {},
                    const std::vector<std::string>& environment = {})
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace discauthoring
