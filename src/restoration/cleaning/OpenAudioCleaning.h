// The entry point of audio cleaning: the document's command and a click on
// an audio object open the audio cleaning dialog on the current project's
// audio object and put its markers back afterwards.
#pragma once

struct ProjektInfo;

// `caller` only loses its view's tool tip; the project cleaned is the main
// window's current one.
void OpenAudioCleaningDialog(ProjektInfo* caller);

// The document's audio cleaning command (RestorationServices) opens it.
void InstallAudioCleaning();
void RemoveAudioCleaning();
