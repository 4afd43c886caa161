// What the desktop knows of file types: the extensions the shared MIME
// database gives a type by their name.
#pragma once

#include <string>
#include <vector>

// The extension (with or without its dot, any case) names a file type in
// the shared MIME database of the XDG data folders.
bool IsRegisteredFileExtension(const std::string& extension);

// The lower-cased extensions (without the dot) of the plain "*.ext" globs in
// the globs2 file's text; patterns of any other form are left out.
std::vector<std::string> ParseMimeGlobExtensions(const std::string& text);
