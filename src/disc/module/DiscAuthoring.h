// The module's burn of a disc: the movies converted through the program,
// a DVD-Video folder made by dvdauthor from a description of one title set
// with a title per movie and a chapter at each of the movie's chapter
// markers, and an ISO image of that folder written by xorriso. The tools
// get their paths as arguments (no shell), the description is XML with
// every text escaped. Included once, by the module's library.
#pragma once

#include "disc/module/DiscMakerRecords.h"

#include <cstdio>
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

inline std::string TitleSetXml(const std::string& folder, const std::vector<Title>& titles, bool ntsc)
{
    const std::string video = std::string("<video format=\"") + (ntsc ? "ntsc" : "pal") + "\"/>";
    std::string xml = "<dvdauthor dest=\"" + XmlEscaped(folder) + "\">\n  <vmgm>\n    <menus>\n      " + video +
                      "\n    </menus>\n  </vmgm>\n  <titleset>\n    <titles>\n      " + video + "\n";
    for (const Title& title : titles) {
        std::string chapters;
        for (int64_t at : title.chapters)
            chapters += (chapters.empty() ? "" : ",") + ChapterTime(at);
        xml += "      <pgc>\n        <vob file=\"" + XmlEscaped(title.file) + "\"";
        if (!chapters.empty())
            xml += " chapters=\"" + chapters + "\"";
        xml += "/>\n      </pgc>\n";
    }
    xml += "    </titles>\n  </titleset>\n</dvdauthor>\n";
    return xml;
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

// Runs a tool with its arguments and waits for it; true when it ended with 0.
inline bool RunTool(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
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
