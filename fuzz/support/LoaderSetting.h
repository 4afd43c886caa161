// The program's loading setting for the fuzz targets of media and project
// files: the audio engine, the import controller, the services of the model,
// media import and project files, a work folder in the scratch folder and a
// headless sink that answers every box and question with its default.
#pragma once

namespace tev::fuzz {

// Sets everything up once per program.
void SetUpLoading();
// Deletes every project a load left and forgets the media-file facts the
// loaders cached, so each input starts afresh.
void CloseAllProjects();

} // namespace tev::fuzz

#include <cstddef>
#include <cstdint>

namespace tev::fuzz {

// A media file (its name gives the kind) opened in full as a wave project
// with its overview, then as a quick preview; the tag reader, when given,
// reads the file's texts.
int FuzzMediaFile(const char* fileName, const uint8_t* data, size_t size, char* (*readTag)(const char* path));

} // namespace tev::fuzz
