// Base64 of RFC 4648 ("+" and "/", "=" padding, no line breaks). Decoding
// passes over tabs, carriage returns and line feeds between the characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string Base64Encode(const void* data, size_t size);
// The bytes a text decodes to; -1 when it is not Base64.
long Base64DecodedSize(const char* text);
// Decodes into out (room for Base64DecodedSize bytes); false when the text
// is not Base64 or does not fit.
bool Base64Decode(const char* text, void* out, size_t room);

// The buffer forms that the export settings and the disc authoring call.
// With a null buffer *size receives the room the text needs, 4 characters
// for every started group of 3 bytes plus the terminating zero, and 0 is
// returned; -1 for a null size or a smaller room; otherwise the characters
// written with the terminating zero. No line breaks are inserted.
int32_t Base64Encode(const void* data, int32_t length, char* buffer, int32_t* size, int lineBreaks);
// Decodes group by group until the text ends, a character outside the
// alphabet comes, '=' ends it or the next group's bytes do not fit; the
// bytes written, -1 for a null buffer or a size below 1.
int32_t Base64Decode(const char* text, unsigned char* buffer, int32_t size);
