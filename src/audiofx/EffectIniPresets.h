// An effect's complete settings in one section of an ini file (the user's
// presets): each parameter as "P%04d" = "value,tag,name", each parameter
// buffer as a header "B%04d" = "size, state, name" with its data in
// hexadecimal lines (state 0), as one text (state 1) or zlib-compressed in
// hexadecimal lines (state 2). Parameters and buffers marked not saved are
// left out.
#pragma once

class CAudioEffect;
class CAudioParameterBuffer;

bool SavePresetToIni(CAudioEffect* effect, const char* file, const char* section);
bool SaveParameterToIni(CAudioEffect* effect, const char* file, const char* section, int index);
bool SaveParameterBufferToIni(const char* file, const char* section, CAudioParameterBuffer* buffer);

// Missing keys are no error: a parameter without one takes its default, a
// buffer without a header its default data. Values are clamped to their ranges.
bool LoadPresetFromIni(CAudioEffect* effect, const char* file, const char* section);
bool LoadParameterFromIni(CAudioEffect* effect, const char* file, const char* section, int index);
bool LoadParameterBufferFromIni(const char* file, const char* section, CAudioParameterBuffer* buffer);

// The most a buffer read from a preset file may hold.
constexpr int kMaxIniBufferBytes = 16 * 1024 * 1024;
