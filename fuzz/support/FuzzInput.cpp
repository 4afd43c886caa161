/*
 * Turns a fuzz input's bytes into files. Scratch makes one temporary folder at its first call and
 * moves the user folders into it; WriteScratchFile goes through it, so writing an input also sets
 * that up. SplitInput and SplitNulList only cut up bytes, and LayOutListing builds a tree below
 * the root it is given.
 */
#include "FuzzInput.h"

#include "TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tev::fuzz {

namespace {

// Savers sync what they write to disk; in a memory file system that costs
// nothing, so a target runs at its reader's speed.
bool PreferMemoryTemp()
{
    std::error_code ec;
    // Without this folder TMPDIR stays as it was; the error code keeps a failed lookup from
    // throwing.
    if (std::filesystem::is_directory("/dev/shm", ec))
        setenv("TMPDIR", "/dev/shm", 1);
    return true;
}

} // namespace

const std::filesystem::path& Scratch()
{
    // Must come before the folder below, which is made once and kept: a later TMPDIR would not
    // move it.
    static const bool inMemory = PreferMemoryTemp();
    (void)inMemory;
    static const tev::test::TempDir folder;
    static const bool isolated = [] {
        tev::test::IsolateUserFolders(folder.Path());
        return true;
    }();
    (void)isolated;
    return folder.Path();
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string WriteScratchFile(const std::string& name, std::string_view bytes)
{
    std::filesystem::path path = Scratch() / name;
    WriteFileBytes(path, bytes);
    return path.string();
}

std::pair<std::string_view, std::string_view> SplitInput(const uint8_t* data, size_t size, std::string_view separator)
{
    std::string_view all(reinterpret_cast<const char*>(data), size);
    size_t at = all.find(separator);
    if (at == std::string_view::npos)
        return {all, {}};
    // Only the first separator cuts: "a|b|c" at "|" gives "a" and "b|c", both views into the
    // caller's data.
    return {all.substr(0, at), all.substr(at + separator.size())};
}

void LayOutListing(const std::filesystem::path& root, std::string_view listing, size_t most, int deepest,
                   const std::function<std::string_view(const std::filesystem::path&)>& contents)
{
    std::istringstream lines{std::string(listing)};
    std::error_code ec;
    size_t read = 0;
    // Lines passed over count towards `most` too.
    for (std::string line; read < most && std::getline(lines, line); ++read) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::filesystem::path path = std::filesystem::path(line).lexically_normal();
        // Tested after normalizing: "a/../../b" has become "../b" and is passed over. A trailing
        // slash adds a level, so "a/b/" counts as three.
        if (line.empty() || path.empty() || path.is_absolute() || *path.begin() == ".." ||
            std::distance(path.begin(), path.end()) > deepest)
            continue;
        const std::filesystem::path at = root / path;
        if (line.back() == '/') {
            std::filesystem::create_directories(at, ec);
            continue;
        }
        std::filesystem::create_directories(at.parent_path(), ec);
        WriteFileBytes(at, contents(at));
    }
}

std::vector<std::string> SplitNulList(const char* list, size_t size)
{
    std::vector<std::string> texts;
    for (const char* p = list; p < list + size && *p; p += std::strlen(p) + 1)
        texts.emplace_back(p, strnlen(p, size_t(list + size - p)));
    return texts;
}

} // namespace tev::fuzz
