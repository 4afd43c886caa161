// The emotion styles on disk: each folder below the style folder that holds
// a style.inf is one style, with its tempo, its names in the program's
// language, its VIP project, a preview file per emotion and the good lengths
// of its emotions.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>
#include <vector>

constexpr int kStyleEmotions = 6;
constexpr int kStyleNameSize = 30;

struct SECAStyleInfo {
    float bpm = 0.0f; // never 0 in a kept record
    char styleName[kStyleNameSize] = {};
    struct {
        char keyName[kStyleNameSize];
        char displayName[kStyleNameSize];
    } emotions[kStyleEmotions] = {};
    char vipFile[MAX_PATH] = {};
    char previewFiles[kStyleEmotions][MAX_PATH] = {};
    struct {
        int32_t min;
        int32_t max;
    } lengths[kStyleEmotions] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}; // beats, -1: none
};

// The language index of the name sections ("Names", "Names_D", "Names_F",
// "Names_NL", "Names_ES", "Names_I") for a language id; 0 for any other.
int LanguageIndexOf(LANGID language);

class EmotionStyleList {
public:
    EmotionStyleList() = default;
    ~EmotionStyleList() { FreeStyles(); }
    EmotionStyleList(const EmotionStyleList&) = delete;
    EmotionStyleList& operator=(const EmotionStyleList&) = delete;

    // Appends a record for each valid style.inf in the folder and the
    // folders below it, in the order of the search; links to folders are not
    // followed.
    void ScanStyles(const char* folder);
    void FreeStyles();
    // The language of the program's version decides the names shown.
    void GetLanguageIndex();
    void SetLanguageIndex(int index) { m_language = index; }

    const std::vector<SECAStyleInfo*>& Styles() const { return m_styles; }

private:
    void ReadStyle(const char* folder, const char* file);

    std::vector<SECAStyleInfo*> m_styles;
    int m_language = 0;
};

// The preview file of emotion n (0..5, others count as 0) into the buffer
// (MAX_PATH); the empty text (and a trace) when the file is missing; the
// buffer stays as it is when the style names none.
void CopyStylePreviewFile(const SECAStyleInfo& style, int emotion, char* buffer);
// The shortest and longest length of the emotion in samples of the rate,
// -1 where the style sets no limit.
void StyleEmotionLengthLimits(const SECAStyleInfo& style, int emotion, int32_t rate, int32_t* minOut, int32_t* maxOut);
