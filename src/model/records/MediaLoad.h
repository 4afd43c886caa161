#pragma once

// How loading the media files or MIDI projects of a movie ended.
enum class MediaLoad {
    Loaded,    // every file was loaded or skipped by the user
    Cancelled, // the user cancelled the load
    Failed,    // the last file could not be loaded and was not skipped
};
