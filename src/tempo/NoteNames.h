// The note name of a frequency ratio, as the multi-voice mode shows its
// voices: the note and octave, optionally with the cents off it.
#pragma once

#include <string>

// Appends the note name and octave of f against the reference f0 (and, with
// `withCents`, a blank and the cents); `cents` receives them. Without a
// positive f and f0 the text becomes empty.
void NoteNameOfRatio(std::string& text, double f, double f0, bool withCents, int* cents = nullptr);
