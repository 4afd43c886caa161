// The noise prints tev4 ships for the denoiser: a few seconds of each kind
// of noise, synthesized here and written as the wave files the denoiser
// panel lists in its noise print folder and learns its print from when one
// is chosen. The content keeps them in "NoiseSample"; the panel copies the
// ones a user does not have yet into the user's own print folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ContentSession;

enum class NoiseKind { Hum50, Hum60, Hiss, VinylCrackle, Wind };

struct NoisePrintLook {
    NoiseKind kind;
    const char* name; // the file's base name, the name the panel lists
};

inline constexpr NoisePrintLook kShippedNoisePrints[] = {
    {NoiseKind::Hum50, "Mains_Humm_50Hz"},      {NoiseKind::Hum60, "Mains_Humm_60Hz"}, {NoiseKind::Hiss, "Buzz_Hiss_1"},
    {NoiseKind::VinylCrackle, "Vinyl_Crackle"}, {NoiseKind::Wind, "Wind_Noise"},
};

constexpr const char* kShippedNoisePrintFolder = "NoiseSample";
constexpr int kNoisePrintRate = 44100;
constexpr int kNoisePrintSeconds = 3;

// `frames` values of the noise in 16-bit steps; the same seed gives the
// same values, another seed another stretch of the same noise.
std::vector<double> SynthesizeNoise(NoiseKind kind, uint64_t seed, int64_t frames);

// Writes every print as "<name>.WAV" into `folder`.
[[nodiscard]] bool WriteNoisePrints(ContentSession& session, const std::string& folder);
