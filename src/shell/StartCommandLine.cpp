/*
 * Turns the start arguments into one line and sorts that line into a switch or a file name.
 * JoinCommandLine builds the line, ParseStartCommandLine sets the flags, and CommandLineFile gives
 * a name only when no flag is set.
 */
#include "shell/StartCommandLine.h"

#include <strings.h>

namespace {

bool Is(const std::string& line, const char* text) { return strcasecmp(line.c_str(), text) == 0; }

bool StartsWith(const std::string& line, const char* text)
{
    const size_t n = std::char_traits<char>::length(text);
    return line.size() >= n && strncasecmp(line.c_str(), text, n) == 0;
}

} // namespace

std::string JoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty())
            line += ' ';
        // Arguments "-x" and "my song.wav" become: -x "my song.wav". Quotes already inside an
        // argument are not escaped.
        if (argument.find(' ') != std::string::npos)
            line += '"' + argument + '"';
        else
            line += argument;
    }
    return line;
}

StartCommandLine ParseStartCommandLine(const std::string& line)
{
    // The chain sets at most one flag. "-rec" alone means the recorder, while "-rec a.wav" matches
    // no switch and is later taken as a file name.
    StartCommandLine result;
    result.text = line;
    // In this order; the whole line counts, except for the register prefix.
    if (Is(line, "-rec") || Is(line, "/rec") || Is(line, "-mc") || Is(line, "/mc"))
        result.recorder = true;
    else if (Is(line, "-unregister") || Is(line, "/unregister"))
        result.unregister = true;
    else if (StartsWith(line, "-register") || StartsWith(line, "/register"))
        result.registerAgain = true;
    else if (Is(line, "-nocheck") || Is(line, "/nocheck")) {
        result.noCheck = true;
        result.text.clear();
    } else if (Is(line, "/SUITE_NO_HIDDEN_DIALOGS"))
        result.forgetHidden = true;
    else if (Is(line, "--unwired"))
        result.listUnwired = true;
    result.platformSwitch = line.size() >= 2 && (line[0] == '-' || line[0] == '/') &&
                            (line[1] == 'e' || line[1] == 'E');
    return result;
}

std::string CommandLineFile(const StartCommandLine& line)
{
    if (line.text.empty() || line.platformSwitch || line.recorder || line.unregister || line.registerAgain ||
        line.noCheck || line.forgetHidden || line.listUnwired)
        return {};
    std::string path;
    // Quotes go first, so blanks just inside them are trimmed too. A line of only quotes and
    // blanks gives an empty name.
    for (char c : line.text)
        if (c != '"')
            path += c;
    const size_t first = path.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return path.substr(first, path.find_last_not_of(' ') - first + 1);
}
