// The start-up's check of the folders that take large files: recordings and
// disc images. A folder on a drive without room is offered a move to the
// first fixed drive that has it.
#pragma once

#include <cstdint>
#include <string>

// The room a storage folder's drive must have.
constexpr uint64_t kStorageFolderLimit = 1'000'000'000;

void CheckStorageFolders(uint64_t limit = kStorageFolderLimit);

// The folders a chosen standard folder brings, each created: recordings
// with "MyTV/" below for TV recordings; projects with "Disc Images/" below
// for disc images, which the disc maker is also told.
void SetRecordingFolderAndTv(const std::string& folder);
void SetProjectFolderAndDiscImages(const std::string& folder);
