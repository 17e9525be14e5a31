// The recording's files, by the platform's own calls: no heap, no stdio. One
// recording is two files in the recordings folder, named by the local date and
// time the recording began: `flight_YYYY-MM-DD_HH-MM-SS.csv`, the rows, and
// `flight_YYYY-MM-DD_HH-MM-SS.txt`, a note of when and by which version (a
// suffix `_2` to `_99` where that name is taken: nothing is overwritten).
//
// The folder is the one the environment variable FLIGHT_RECORDINGS_DIR names; on
// Windows without it, "Flight recordings" in the user's documents folder. It is
// made if missing (its parent must be there). No part of a file's name comes
// from outside the module.
#pragma once

#include <cstddef>
#include <cstdint>

#include "panels/flight_columns.h"

struct RecordingFile {
    intptr_t handle;  // the descriptor or HANDLE of the rows' file
    bool open;
    uint64_t written;  // bytes of whole rows in the file
};

// Opens a new recording and writes its note; `beganConnected` says the window was
// connected before it began. False when no folder or file can be had, or the note
// cannot be written (then nothing of it is left).
bool openRecording(RecordingFile& file, bool beganConnected);

// Appends whole lines. When the file takes only part of them (a full disk), the
// whole lines among that part stay and the rest is cut off; false then, or on any
// other failure, and the file is left as readable as it was.
bool writeRows(RecordingFile& file, const char* bytes, size_t count);

// Closes the file: what was written stays.
void closeRecording(RecordingFile& file);
