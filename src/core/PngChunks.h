// A look at a PNG file's chunk layout before libpng reads it. libpng
// allocates (and clears) what a chunk's length field claims before it reads
// the chunk, up to 2 GB, so a few damaged bytes in a small file would cost
// seconds and gigabytes; a file whose chunks do not fit in it is damaged.
#pragma once

// True when the file starts with the PNG signature and every chunk up to
// IEND (or the end of the file) lies within the file.
[[nodiscard]] bool PngChunksFitFile(const char* path);
