// Whether a folder can take a recording: the record path must name an
// existing, writable folder, and a folder on a removable or encrypted
// volume is recorded into only when the user says so (such volumes are
// often too slow for video).
#pragma once

#include <string>

// What is wrong with a record path, by the message that says it.
enum class RecordTargetProblem {
    None,
    InvalidPath = 1778, // "Path non valido"
    ReadOnly = 3326,    // the folder is write-protected
};

// An empty path, a path without a folder or whose folder does not exist is
// invalid; a folder the user may not write to is read-only.
RecordTargetProblem CheckRecordTarget(const std::string& recordPath);
// The message of the problem, when there is one.
void ReportRecordTargetProblem(RecordTargetProblem problem);

// IDYES (6) to go on: at once for an ordinary folder, else the user's
// answer to the question naming what the folder is (compressed, encrypted,
// on a removable drive).
int CheckCaptureFolder(const std::string& folder);
// The reasons CheckCaptureFolder names, joined as it shows them; empty for an ordinary folder.
std::string CaptureFolderReasons(const std::string& folder);
