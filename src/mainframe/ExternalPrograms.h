// Programs of the family that work beside this one: why one could not be
// started, the download offer of a companion that is not installed, and
// pictures edited in another program read again once their file changed.
#pragma once

#include <string>

class IZQVideoExport;
struct ProjektInfo;

// The launcher's result for a start the system refused (an errno value):
// 2 no such file, 3 a bad path, 5 no access, 8 no memory, 11 no program.
int StartResultOf(int error);
// Tells the user why a start failed, command line first; results of 32
// and above are starts and show nothing (answer 0).
int ShowWinExecError(int result, const char* commandLine);

// Starts the companion when its file is there, else offers the download
// page the link key names.
void RunCompanionOrOfferDownload(const char* linkKey, const std::string& programPath);
void OpenCoverEditorOrDownload();
void OpenBurnerDownloadLink();
void OpenMusicEditorOrDownload();
// A download command's link key taken to its companion's opener; other keys
// offer their page.
void OpenDownloadLinkOfKey(const char* linkKey);
// Starts the music editor with the mixdown's path as its own argument, so
// that only the program started here receives it. A failed start is told
// and the user may name the editor in the settings and have it tried
// again. Answers 1.
int RunMusicEditorAndSendFile(const std::string& file);
// The movie's export range mixed down into a wave file the user names and
// handed to the music editor. While the arrangement plays it only stops
// the playback; outside video mode it only says why not. True when the
// editor got a file.
bool EditMixdownInMusicEditor(ProjektInfo* project);

// The first picture edited outside whose file was written since is loaded
// anew and takes the old one's place everywhere (one per call, from the
// idle work).
void CheckExternallyEditedFiles();
// Every object of every arrangement made from `old` is made from
// `replacement`, sample by sample.
void ReplaceSampleInArrangements(ProjektInfo* old, ProjektInfo* replacement);

// The export module that writes sound of an audio kind (0 wave, 1 MP3, 3
// Windows Media) with one reference for the caller; none for other kinds
// and when the module cannot be made.
IZQVideoExport* CreateAudioExportModule(int audioKind);
