// The chunks of a file as the independent reader dump_riff.py sees them.
#pragma once

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

struct DumpedChunk {
    std::string path; // LIST types above the chunk and its id, "/"-joined
    long size = -1;   // -1 for a LIST
    std::string hex;  // its first 64 bytes
};

struct RiffDump {
    std::string form;
    std::vector<DumpedChunk> chunks;

    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths;
        for (const DumpedChunk& c : chunks)
            paths.push_back(c.path);
        return paths;
    }
    const DumpedChunk* Find(const std::string& path) const
    {
        for (const DumpedChunk& c : chunks)
            if (c.path == path)
                return &c;
        return nullptr;
    }
};

inline RiffDump DumpRiff(const std::string& file, const std::string& form = "")
{
    std::vector<std::string> args{file};
    if (!form.empty())
        args.push_back(form);
    const tev::test::CommandResult r = tev::test::RunPythonScript("support/dump_riff.py", args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    RiffDump dump;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("form=", 0) == 0) {
            dump.form = line.substr(5);
            continue;
        }
        DumpedChunk c;
        std::istringstream words(line);
        std::string second, third;
        words >> c.path >> second >> third;
        if (second.rfind("size=", 0) == 0) {
            c.size = std::stol(second.substr(5));
            c.hex = third.substr(4);
        }
        dump.chunks.push_back(c);
    }
    return dump;
}

// Little-endian hex of a 32-bit value, as the dump shows it.
inline std::string Hex32(uint32_t v)
{
    char text[9];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, v >> 24);
    return text;
}
