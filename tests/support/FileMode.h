// The permission bits of a path itself (a link is not followed), for tests
// of who may read and write what the program makes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

inline mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}
