/*
 * Takes apart the marker and track names of a style project and supplies the number helpers for
 * choosing lengths. ParseMarkerName cuts the text after "e{" into tokens that remember their
 * position, then reads them from left to right; the position relative to the closing brace decides
 * whether a token is a parameter or the word behind the marker. ParseTrackName looks for a prefix
 * followed by the separator. The parsers write into the caller's records and keep nothing between
 * calls.
 */
#include "music/EmotionText.h"

#include "music/EmotionRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Token {
    std::string text;
    size_t position; // in the text after "e{"
};

std::vector<Token> SplitTokens(const std::string& text, const char* separators)
{
    std::vector<Token> tokens;
    size_t at = text.find_first_not_of(separators);
    while (at != std::string::npos) {
        const size_t end = text.find_first_of(separators, at);
        tokens.push_back({text.substr(at, end == std::string::npos ? std::string::npos : end - at), at});
        at = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
    return tokens;
}

// Copies at most size - 1 characters and clears the rest of the field.
void SetField(char* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

bool IsDigits(const std::string& text)
{
    // The check for empty text is needed because all_of is true for an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool ParseMarkerName(const char* text, SECAEmotionHead* head, bool* hasParams, bool* isClosing, char* word,
                     const char* separators)
{
    *hasParams = *isClosing = false;
    const std::string full = text ? text : "";
    auto setWord = [word](const std::string& value) {
        if (word)
            SetField(word, kEcaNameSize, value);
    };
    const size_t open = full.find("e{");
    // Text without "e{" is no marker: all of it becomes the word and the head stays untouched.
    if (open == std::string::npos) {
        setWord(full);
        return true;
    }
    const std::string inner = full.substr(open + 2);
    // Without a closing brace this is npos, so every token counts as inside.
    const size_t brace = inner.find('}');
    const std::vector<Token> tokens = SplitTokens(inner, separators);
    if (tokens.empty())
        return false;
    SetField(head->name, sizeof head->name, tokens[0].text);
    if (tokens.size() == 1) {
        *isClosing = true;
        setWord({});
        return true;
    }
    auto insideBraces = [brace](const Token& token) { return token.position < brace; };
    const Token& second = tokens[1];
    if (!insideBraces(second)) {
        // With only the name in braces, a comma ahead of the word decides: "e{joy}, intro" has
        // parameters, "e{joy} intro" is a closing marker.
        const size_t comma = full.find(',');
        if (comma != std::string::npos && comma < full.find(second.text))
            *hasParams = true;
        else
            *isClosing = true;
        setWord(second.text);
        return true;
    }
    *hasParams = true;
    size_t next = 1;
    // A number in second place means the sequence was left out: "e{joy 4 8} intro" gives minimum
    // 4, maximum 8 and the word intro, while "e{joy A 4 8}" has the sequence A.
    if (IsDigits(second.text)) {
        SetField(head->sequence, sizeof head->sequence, {});
    } else {
        SetField(head->sequence, sizeof head->sequence, second.text);
        next = 2;
    }
    // Then the minimum and the maximum, each ended by a token past the braces.
    for (int32_t* beats : {&head->minBeats, &head->maxBeats}) {
        // Limits the marker leaves out keep the values they had in the head, so the caller has to
        // set them beforehand.
        if (next >= tokens.size())
            return true;
        if (!insideBraces(tokens[next])) {
            setWord(tokens[next].text);
            return true;
        }
        *beats = std::atoi(tokens[next++].text.c_str());
    }
    setWord(next < tokens.size() ? tokens[next].text : std::string());
    return true;
}

bool ParseTrackName(SECATrack* track, std::string* rest, const char* first, const char* second, const char* third,
                    const char* separator)
{
    // The length is bounded because the name may fill its field without a terminator.
    const std::string name(track->name, strnlen(track->name, sizeof track->name));
    int32_t kind = kEcaTrackSolo;
    for (const char* prefix : {first, second, third}) {
        const std::string marker = std::string(prefix) + separator;
        // The marker may stand anywhere in the name. If several occur, the earlier argument wins,
        // not the earlier position.
        if (const size_t at = name.find(marker); at != std::string::npos) {
            track->kind = kind;
            if (rest)
                *rest = name.substr(at + marker.size());
            return true;
        }
        ++kind;
    }
    track->kind = kEcaTrackNone;
    return false;
}

int32_t IntDistance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

int32_t RandomInRange(int32_t a, int32_t b)
{
    const int32_t low = std::min(a, b);
    const int32_t high = std::max(a, b);
    // With 4 and 8, a draw of 20480 gives x of about 2.5, which rounds up to 3, so the result is
    // 7.
    const double x = static_cast<double>(EmotionRandom()) * (high - low) / 32767.0;
    const double whole = std::floor(x);
    return low + static_cast<int32_t>(x - whole >= 0.5 ? std::ceil(x) : whole);
}
