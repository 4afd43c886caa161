// Numbers as the skinned edits show and read them: independent of the
// process locale ("3.5" means three and a half under every locale), with
// a printf format that skin files supply and that must consume exactly one
// double.
#pragma once

#include <string>

// True when `format` holds exactly one floating-point conversion (flags,
// width, precision and an `l` allowed, `%%` as text) and nothing else
// that consumes or writes arguments.
bool IsSingleFloatFormat(const char* format);
// `format` applied to `value` in the C locale; the caller passes a format
// IsSingleFloatFormat accepted.
std::string FormatNumber(const std::string& format, double value);
// Reads a leading number as "%lf" does, in the C locale; false when the
// text does not start with one.
bool ReadNumber(const char* text, double* value);
