// What every fuzz target needs: a private scratch folder for the files a
// reader opens (the user folders point into it, so nothing reaches the real
// user's), and the input written there as a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define TEV_FUZZ_LSAN 1
#endif
#endif

namespace tev::fuzz {

// While it lives, memory kept where the leak checker cannot see it (the
// system font library's, for fonts a control makes) is not reported as
// leaked; memory errors are still caught.
struct [[maybe_unused]] LeakCheckPause {
#ifdef TEV_FUZZ_LSAN
    __lsan::ScopedDisabler disabler;
#endif
};

// Created at first use, removed when the program ends.
const std::filesystem::path& Scratch();

// Writes bytes as the file `name` of the scratch folder; answers its path.
std::string WriteScratchFile(const std::string& name, std::string_view bytes);
// Writes bytes as the file at `path` (a folder the program derives from the
// scratch folder's user folders).
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
inline std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size)
{
    return WriteScratchFile(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

// Inputs that hold two files: the part before the first `separator` and the
// part after it (all of the input and nothing when there is none).
std::pair<std::string_view, std::string_view> SplitInput(const uint8_t* data, size_t size, std::string_view separator);

// Lays a listing out below `root`: one path a line, a folder ending in "/";
// at most `most` lines are read, and a path that leaves the root or lies
// deeper than `deepest` levels is passed over. Each file holds the bytes
// `contents` gives for its path.
void LayOutListing(const std::filesystem::path& root, std::string_view listing, size_t most, int deepest,
                   const std::function<std::string_view(const std::filesystem::path&)>& contents);

// The texts of a NUL list ("a\0b\0\0"), as the profile functions answer.
std::vector<std::string> SplitNulList(const char* list, size_t size);

} // namespace tev::fuzz
