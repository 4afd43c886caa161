/*
 * Composes failure texts and hands them to the user interface. Internal errors are joined with
 * source position and local time and go to the UI sink as a system box, while ordinary messages
 * all end in ShowMessageBox. Texts looked up by id are copied into one static string that both
 * loaders overwrite.
 */
#include "core/Messages.h"

#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace {

// The composed internal-error text fits 260 characters with its terminator.
constexpr size_t kInternalErrorMax = 259;

std::string g_resString;

std::string FormatInternalError(const std::string& message, const char* file, LONG line, const char* time)
{
    char tail[512];
    std::snprintf(tail, sizeof tail, "\nFile: %s\nLine: %ld\nTime: %s", file ? file : "(null)", static_cast<long>(line),
                  time);
    const std::string head = "Sorry, Internal Error!\n ";
    std::string text = head + message + tail;
    if (text.size() <= kInternalErrorMax)
        return text;
    // Too long: shorten the message first, so file, line and time stay.
    const std::string ellipsis = "...";
    // With a tail of 100 bytes, fixed is 24 + 100 + 3 = 127, which leaves at most 132 bytes for
    // the message.
    size_t fixed = head.size() + std::char_traits<char>::length(tail) + ellipsis.size();
    if (fixed < kInternalErrorMax) {
        std::string cut = message.substr(0, Utf8Cut(message, kInternalErrorMax - fixed));
        return head + cut + ellipsis + tail;
    }
    // Reached when the tail, say with a very long file name, leaves no room for the message; the
    // whole text is then cut at its end.
    return text.substr(0, Utf8Cut(text, kInternalErrorMax));
}

} // namespace

void ShowInternalError(const char* message, const char* sourceFile, LONG line)
{
    char timeText[128] = "";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the conversion fails, timeText stays empty and the box is still shown.
    if (localtime_r(&now, &local))
        std::strftime(timeText, sizeof timeText, "%A, %d.%B %Y; %H:%M:%S", &local);

    UiMessageBox box;
    box.kind = UiBoxKind::System;
    box.text = FormatInternalError(message ? message : "(null)", sourceFile, line, timeText);
    box.type = MB_OK | MB_ICONERROR;
    GetUiSink().ShowBox(box);
}

int ShowMessageEx(const char* text, UINT type, DWORD helpContext) { return ShowMessageBox(text, type, helpContext); }

int ShowMessageEx2(const char* text, UINT type, DWORD helpContext) { return ShowMessageBox(text, type, helpContext); }

int ShowMessage(const char* text) { return ShowMessageEx(text, MB_OK, 0); }

const char* LoadResString(UINT id)
{
    // A failed lookup gives null, which becomes an empty text, so callers never receive a null
    // pointer.
    const char* text = FindStringTableText(id);
    g_resString = text ? text : "";
    return g_resString.c_str();
}

const char* LoadResStringDefault(UINT id, const char* fallback)
{
    const char* text = FindStringTableText(id);
    g_resString = text ? text : (fallback ? fallback : "");
    return g_resString.c_str();
}
