// The wipes tev4 ships: alpha videos (".zqv") that the engine lays as the
// mask of a junction, white where the later object shows. Each is drawn in
// code from a shape: a value per point from 0 to 1, the moment of the wipe
// at which the later object reaches it.
#pragma once

#include <string>
#include <vector>

struct WipeShape {
    const char* stem;
    const char* name;
    // x and y from 0 to 1 across and down the picture.
    double (*reachedAt)(double x, double y);
};

constexpr int kWipeWidth = 160;
constexpr int kWipeHeight = 120;
constexpr int kWipeFrames = 25; // one second, the default transition length
constexpr double kWipeFrameRate = 25.0;

const std::vector<WipeShape>& ShippedWipes();

// The mask's brightness at a point in frame `frame`: a soft edge a few
// pixels wide where the shape reaches the wipe's moment.
unsigned char WipeMaskValue(const WipeShape& shape, int frame, double x, double y);

[[nodiscard]] bool WriteWipeMask(const WipeShape& shape, const std::string& path);
