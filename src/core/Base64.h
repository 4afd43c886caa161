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
