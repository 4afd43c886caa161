// Folder listings in the Windows call forms over a folder made here: the
// dots first, then every entry with its attributes and size, a link that
// points nowhere listed as itself, and one thing named by its own path.
#include "platform/mmio/Find.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

TEST(Find, AListingGivesTheDotsThenEveryEntryWithItsFacts)
{
    tev::test::TempDir dir;
    std::ofstream((dir.Path() / "loop.wav").string()) << "RIFF1234";
    std::ofstream((dir.Path() / ".hidden").string()) << "x";
    std::filesystem::create_directory(dir.Path() / "Bass");
    std::filesystem::create_symlink(dir.Path() / "gone", dir.Path() / "dangling");
    WIN32_FIND_DATA data{};
    // The Windows pattern *.* also takes names without a dot, so "Bass" and "dangling" are
    // expected in the listing.
    HANDLE find = FindFirstFile((dir.Path().string() + "/*.*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::vector<std::string> order;
    std::map<std::string, WIN32_FIND_DATA> entries;
    // FindFirstFile has already filled in the first entry, so it is recorded before the next one
    // is asked for.
    do {
        order.push_back(data.cFileName);
        entries[data.cFileName] = data;
    } while (FindNextFile(find, &data));
    EXPECT_TRUE(FindClose(find));
    // The two dots, two files, one folder and the dangling link. Only the places of the dots are
    // checked, as the order of the rest is left open.
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[0], ".");
    EXPECT_EQ(order[1], "..");
    EXPECT_TRUE(entries["."].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(entries[".."].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    // Compared for equality: a plain file has this attribute and no other.
    EXPECT_EQ(entries["loop.wav"].dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    // The eight bytes of "RIFF1234".
    EXPECT_EQ(entries["loop.wav"].nFileSizeLow, 8u);
    EXPECT_NE(entries["loop.wav"].ftLastWriteTime.dwHighDateTime, 0u);
    // The leading dot in the name is what makes a file hidden, and the hidden flag replaces the
    // normal one.
    EXPECT_EQ(entries[".hidden"].dwFileAttributes, FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(entries["Bass"].dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(entries["Bass"].nFileSizeLow, 0u);
    EXPECT_EQ(entries.count("dangling"), 1u); // the link itself

    HANDLE one = FindFirstFile((dir.Path() / "loop.wav").c_str(), &data);
    ASSERT_NE(one, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "loop.wav");
    // A path without a pattern finds one entry, and there is no next one.
    EXPECT_FALSE(FindNextFile(one, &data));
    FindClose(one);
    EXPECT_EQ(FindFirstFile((dir.Path() / "missing/*").c_str(), &data), INVALID_HANDLE_VALUE);
}

// Covers the listing that leaves size and time at zero but still gives the kind of each entry.
// Links are included because their kind comes from what they point to.
TEST(Find, ANamesListingTellsFoldersFromFilesWithoutTheirFacts)
{
    tev::test::TempDir dir;
    std::ofstream((dir.Path() / "loop.wav").string()) << "RIFF1234";
    std::ofstream((dir.Path() / ".hidden").string()) << "x";
    std::filesystem::create_directory(dir.Path() / "Bass");
    std::filesystem::create_directory_symlink(dir.Path() / "Bass", dir.Path() / "linked");
    std::filesystem::create_symlink(dir.Path() / "loop.wav", dir.Path() / "linkedfile");
    std::filesystem::create_symlink(dir.Path() / "gone", dir.Path() / "dangling");
    WIN32_FIND_DATA data{};
    HANDLE find = FindFirstFileNames((dir.Path().string() + "/*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::vector<std::string> order;
    std::map<std::string, WIN32_FIND_DATA> entries;
    do {
        order.push_back(data.cFileName);
        entries[data.cFileName] = data;
    } while (FindNextFile(find, &data));
    EXPECT_TRUE(FindClose(find));
    // The two dots and the six entries made above.
    ASSERT_EQ(order.size(), 8u);
    EXPECT_EQ(order[0], ".");
    EXPECT_EQ(order[1], "..");
    // A link to a folder counts as a folder and a link to a file as a file. One that points
    // nowhere is listed as a normal file.
    const std::map<std::string, DWORD> attributes = {
        {".", FILE_ATTRIBUTE_DIRECTORY},       {"..", FILE_ATTRIBUTE_DIRECTORY},
        {"loop.wav", FILE_ATTRIBUTE_NORMAL},   {".hidden", FILE_ATTRIBUTE_HIDDEN},
        {"Bass", FILE_ATTRIBUTE_DIRECTORY},    {"linked", FILE_ATTRIBUTE_DIRECTORY},
        {"linkedfile", FILE_ATTRIBUTE_NORMAL}, {"dangling", FILE_ATTRIBUTE_NORMAL},
    };
    for (const auto& [name, expected] : attributes) {
        ASSERT_EQ(entries.count(name), 1u) << name;
        EXPECT_EQ(entries[name].dwFileAttributes, expected) << name;
    }
    // The file holds eight bytes, so the zero shows that the size was not filled in.
    EXPECT_EQ(entries["loop.wav"].nFileSizeLow, 0u);
    EXPECT_EQ(entries["loop.wav"].ftLastWriteTime.dwHighDateTime, 0u);

    // One thing by its own name keeps its full record.
    HANDLE one = FindFirstFileNames((dir.Path() / "loop.wav").c_str(), &data);
    ASSERT_NE(one, INVALID_HANDLE_VALUE);
    // The same file listed with 0 above gives its real size when it is named directly.
    EXPECT_EQ(data.nFileSizeLow, 8u);
    FindClose(one);
    // The folder itself is missing, so there is no listing, not even the dots.
    EXPECT_EQ(FindFirstFileNames((dir.Path() / "missing/*").c_str(), &data), INVALID_HANDLE_VALUE);
}

} // namespace
