// Helpers shared by the tests of project files (movies, entry points, track
// objects): running a python checker and reading its "name=value" lines, and
// little-endian RIFF bytes made by hand for crafted and damaged files.
#pragma once

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

namespace tev::test {

// The "name=value" lines of a checker's output; other lines are skipped.
inline std::map<std::string, std::string> Fields(const std::string& output)
{
    std::map<std::string, std::string> fields;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

// Runs a checker kept under tests/ on a file, expects it to accept the file
// and returns what it printed.
inline std::string RunChecker(const std::string& script, const std::string& path)
{
    const CommandResult result = RunPythonScript(script, {path});
    EXPECT_EQ(result.exitCode, 0) << script << " " << path << "\n" << result.output;
    return result.output;
}

inline std::string LittleEndian32(uint32_t v)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(v >> (8 * i));
    return bytes;
}

// One chunk: id, size, body and the pad byte of an odd body. A damaged file
// states `claimed` in place of the body's size.
inline std::string Chunk(const char* id, const std::string& body, int64_t claimed = -1)
{
    const uint32_t size = static_cast<uint32_t>(claimed >= 0 ? claimed : static_cast<int64_t>(body.size()));
    std::string chunk = std::string(id, 4) + LittleEndian32(size) + body;
    if (body.size() & 1)
        chunk.push_back('\0');
    return chunk;
}

// A LIST chunk of the given type.
inline std::string List(const char* type, const std::string& body)
{
    return Chunk("LIST", std::string(type, 4) + body);
}

// A project file: RIFF QOWA holding the given chunks.
inline std::string QowaFile(const std::string& chunks) { return Chunk("RIFF", "QOWA" + chunks); }

} // namespace tev::test
