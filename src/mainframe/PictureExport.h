// Picture objects saved as JPEG files beside their source: the first free
// numbered name, and the size of a rotated picture.
#pragma once

#include "platform/win32/Geometry.h"

#include <string>

// "<folder>/<title>_<n>.jpg" for the first n from 1 at which neither that
// file nor its ".jpx" twin exists.
std::string ProposePictureFileName(const std::string& sourcePath);

// The size a picture of width x height is saved at when turned by degrees:
// the turned rectangle's bounding box scaled so that its longer side is the
// picture's longer side, both sides rounded (halves away from zero), the
// width raised to a multiple of 4. Unturned (below 0.000001) it stays.
SIZE RotatedPictureSize(int width, int height, double degrees);

struct PlayListEntry;

// Saves the picture objects among `objects` as JPEG files beside their
// source, turned as they play. Unless automatic, each name is confirmed
// first (OK, or all further objects without asking). True when at least
// one file was written.
bool SaveObjectsAsPictures(PlayListEntry* const* objects, int count, bool automatic);
