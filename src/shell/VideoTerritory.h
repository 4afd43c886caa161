// Whether the user's country broadcasts in NTSC: the territory of the
// user's locale (LC_TIME, else LANG), which picks the frame rate and the
// picture size of new movies and the default video format.
#pragma once

// The territory of a locale name ("en_US.UTF-8" -> US) uses NTSC; false
// for names without a territory ("C", "POSIX").
bool IsNtscLocale(const char* locale);
// The user's locale as the environment gives it, asked once and kept.
bool IsNtscTerritory();

// Fills the TV capture services' country entry with IsNTSCCountry.
void InstallVideoTerritory();
void RemoveVideoTerritory();
