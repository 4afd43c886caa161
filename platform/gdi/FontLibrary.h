// The maker's font library: which faces are its own and whether they can be
// used here. The program ships none of its fonts; its face is available
// only when the system has it installed.
#pragma once

class CBHNFont {
public:
    // True for one of the library's own faces (compared without regard to case).
    static bool IsOrvexFont(const char* face);
    // Non-zero when the library's faces are installed.
    static int IsOrvexFontAvailable();
    // Non-zero when the library could make its font available; it installs
    // nothing, so that is when the system has it.
    static int Init();
    // The face name of the library's font.
    static const char* FontName();
};
