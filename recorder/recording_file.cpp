/*
 * Creates a recording's pair of files, appends rows to one and closes it, once with Windows calls
 * and once with POSIX ones. openRecording finds the folder, builds a stem from the local time and
 * tries suffixes until both names are free, then writes and closes the note and hands the rows'
 * file over in RecordingFile. writeRows and closeRecording work on that handle. A failed write is
 * cut back to a position counted from RecordingFile.written, so that count has to follow the rows
 * in the file.
 */
#include "recording_file.h"

#include <cstring>

#include "recording_clock.h"

#if defined(_WIN32)
#include <windows.h>
#include <shlobj.h>
#else
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef FLIGHT_RECORDER_VERSION
#error "FLIGHT_RECORDER_VERSION: the project's VERSION, set by the build"
#endif

namespace {

// Suffix 1 is the bare name, so up to 99 recordings can bear the same second before openRecording
// gives up.
constexpr int kMaxNameSuffix = 99;

// Text into a fixed buffer; every append checks the room left.
struct Text {
    char bytes[2048];
    size_t used;

    bool add(const char* text) {
        const size_t length = std::strlen(text);
        // The comparison keeps one byte for the terminator: with 2040 used, 8 are left, so 7
        // characters fit and 8 are refused. A refused append leaves the text as it was.
        if (sizeof bytes - used <= length) return false;
        std::memcpy(bytes + used, text, length);
        used += length;
        bytes[used] = '\0';
        return true;
    }
    // Digits come out lowest first and are then reversed, padded with zeros up to the width asked:
    // 7 with 2 digits gives '7', '0' and so "07". A negative value is written as 0.
    bool addNumber(int value, int digits) {
        char out[12];
        int n = 0;
        unsigned rest = value < 0 ? 0u : static_cast<unsigned>(value);
        do {
            out[n++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while ((rest != 0 || n < digits) && n < 10);
        char reversed[12];
        for (int i = 0; i < n; ++i) reversed[i] = out[n - 1 - i];
        reversed[n] = '\0';
        return add(reversed);
    }
    // The text between date and time also picks the time's separator: a space gives 2024-05-01
    // 09:07:03 for the note, an underscore gives 2024-05-01_09-07-03 for names, since Windows
    // forbids colons in them.
    bool addDate(const CalendarTime& t, const char* between) {
        return addNumber(t.year, 4) && add("-") && addNumber(t.month, 2) && add("-") &&
               addNumber(t.day, 2) && add(between) && addNumber(t.hour, 2) &&
               add(between[0] == ' ' ? ":" : "-") && addNumber(t.minute, 2) &&
               add(between[0] == ' ' ? ":" : "-") && addNumber(t.second, 2);
    }
};

// The recording's name without its extension: flight_DATE_TIME, and _N after the first.
bool recordingStem(Text& stem, const CalendarTime& local, int suffix) {
    stem.used = 0;
    stem.bytes[0] = '\0';
    if (!stem.add("flight_") || !stem.addDate(local, "_")) return false;
    return suffix == 1 || (stem.add("_") && stem.addNumber(suffix, 1));
}

// The rows' columns as the note lists them: each in the simulator's raw unit as it
// served it, and how to read that.
constexpr const char kColumnsNote[] =
    "Columns, in the simulator's own units:\r\n"
    "  tick: the simulation step's counter; a new value is a new step\r\n"
    "  time: simulated time, in seconds\r\n"
    "  turn_rate: heading change, in 1/128 degree a second (divided by 128: degrees a second)\r\n"
    "  bank: bank, in degrees, positive with the left wing down\r\n"
    "  speed_lon: speed along the aircraft (times 0.911: km/h)\r\n"
    "  speed_lat: speed across it (times 0.911: km/h)\r\n"
    "  heading: true heading, in degrees\r\n"
    "  latitude: 10001750 units to 90 degrees north (times 90/10001750: degrees; south below 0)\r\n"
    "  mag_heading: magnetic heading, in degrees\r\n"
    "  events: attach (the panel window connected) and click:GAUGE:X:Y (a press on a gauge)\r\n"
    "preview.html, the page of the package, opens the recording and shows it in degrees and km/h.\r\n";

// The note spells these factors out as text; a changed constant stops the build here, so the
// wording cannot fall behind unnoticed.
static_assert(kTurnRateUnitsPerDegPerSec == 128.0 && kSpeedToKmh == 0.911 && kLatitudeUnitsAtPole == 10001750.0,
              "the note's units are the simulator's");

// The note beside the rows.
bool recordingNote(Text& note, const Text& stem, const CalendarTime& local, const CalendarTime& utc,
                   bool beganConnected) {
    note.used = 0;
    return note.add("Flight recording ") && note.add(stem.bytes) && note.add(".csv\r\n") &&
           note.add("Recorded ") && note.addDate(local, " ") && note.add(" local time (") &&
           note.addDate(utc, " ") && note.add(" UTC)\r\n") &&
           note.add("By flight_recorder " FLIGHT_RECORDER_VERSION "\r\n") &&
           (!beganConnected ||
            note.add("Begun after the panel window was connected: the first row connects it "
                     "again, so a replay's gyro-magnetic compass starts from that row's tick.\r\n")) &&
           note.add(kColumnsNote) &&
           note.add("Replay: panelhost replay ") && note.add(stem.bytes) && note.add(".csv\r\n");
}

}  // namespace

#if defined(_WIN32)

namespace {

constexpr size_t kMaxPath = 1024;
constexpr const wchar_t* kRecordingsFolderVariableWide = L"FLIGHT_RECORDINGS_DIR";

// The recordings folder, with a separator at its end.
bool recordingsFolder(wchar_t (&folder)[kMaxPath], size_t& length) {
    const DWORD named = GetEnvironmentVariableW(kRecordingsFolderVariableWide, folder, kMaxPath);
    // The call returns the length without the terminator when the value fits, the size needed when
    // it does not, and 0 when it is unset. The limit leaves room for two more characters: after
    // 1022, a separator goes at index 1022 and the terminator at 1023.
    if (named > 0 && named < kMaxPath - 1) {
        length = named;
    } else if (named == 0) {
        wchar_t documents[MAX_PATH];
        if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents) != S_OK)
            return false;
        const wchar_t* sub = L"\\Flight recordings";
        const size_t base = wcslen(documents);
        if (base + wcslen(sub) + 2 > kMaxPath) return false;
        wcscpy(folder, documents);
        wcscat(folder, sub);
        length = wcslen(folder);
    } else {
        return false;
    }
    if (!CreateDirectoryW(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    if (folder[length - 1] != L'\\' && folder[length - 1] != L'/') {
        folder[length++] = L'\\';
        folder[length] = L'\0';
    }
    return true;
}

// folder + stem + extension, the stem's ASCII widened.
bool fileName(wchar_t (&path)[kMaxPath], size_t folderLength, const Text& stem, const char* ext) {
    // Writing starts after the folder part, so the same buffer can take one stem after another
    // without rebuilding the folder.
    size_t at = folderLength;
    for (const char* c = stem.bytes; *c != '\0'; ++c) {
        if (at + 1 >= kMaxPath) return false;
        path[at++] = static_cast<wchar_t>(*c);
    }
    for (const char* c = ext; *c != '\0'; ++c) {
        if (at + 1 >= kMaxPath) return false;
        path[at++] = static_cast<wchar_t>(*c);
    }
    path[at] = L'\0';
    return true;
}

// CREATE_NEW makes the test for an existing file and the creation one step, so an older recording
// is not overwritten. Other programs may read the rows while they are being recorded.
HANDLE createNew(const wchar_t* path) {
    return CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// On failure done still counts the bytes that went in, which writeRows needs to find the last
// whole line. A write of nothing counts as failure, or the loop might not end.
bool writeAll(HANDLE file, const char* bytes, size_t count, size_t& done) {
    done = 0;
    while (done < count) {
        DWORD wrote = 0;
        const DWORD chunk = static_cast<DWORD>(count - done);
        if (!WriteFile(file, bytes + done, chunk, &wrote, nullptr) || wrote == 0) return false;
        done += wrote;
    }
    return true;
}

}  // namespace

// A stem is used only when its .csv and .txt are both free. The caller's file is set only on
// success and is otherwise left untouched.
bool openRecording(RecordingFile& file, bool beganConnected) {
    wchar_t rows[kMaxPath];
    wchar_t note[kMaxPath];
    size_t folderLength = 0;
    if (!recordingsFolder(rows, folderLength)) return false;
    std::memcpy(note, rows, sizeof note);
    CalendarTime local, utc;
    if (!calendarNow(local, utc)) return false;
    Text stem{};
    for (int suffix = 1; suffix <= kMaxNameSuffix; ++suffix) {
        if (!recordingStem(stem, local, suffix) || !fileName(rows, folderLength, stem, ".csv") ||
            !fileName(note, folderLength, stem, ".txt"))
            return false;
        const HANDLE rowsFile = createNew(rows);
        if (rowsFile == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return false;
        }
        const HANDLE noteFile = createNew(note);
        if (noteFile == INVALID_HANDLE_VALUE) {
            // Read before the clean-up calls, which may change the last error. The new rows file
            // goes away too, so that a pair keeps one stem.
            const bool taken = GetLastError() == ERROR_FILE_EXISTS;
            CloseHandle(rowsFile);
            DeleteFileW(rows);
            if (taken) continue;
            return false;
        }
        Text text{};
        size_t done = 0;
        const bool noted = recordingNote(text, stem, local, utc, beganConnected) &&
                           writeAll(noteFile, text.bytes, text.used, done);
        // Closed whether or not the note was written; a failed close counts as a failed note.
        const bool closed = CloseHandle(noteFile) != 0;
        if (!noted || !closed) {
            CloseHandle(rowsFile);
            DeleteFileW(rows);
            DeleteFileW(note);
            return false;
        }
        file = {reinterpret_cast<intptr_t>(rowsFile), true, 0};
        return true;
    }
    return false;
}

bool writeRows(RecordingFile& file, const char* bytes, size_t count) {
    if (!file.open) return false;
    const HANDLE handle = reinterpret_cast<HANDLE>(file.handle);
    size_t done = 0;
    if (writeAll(handle, bytes, count, done)) {
        file.written += count;
        return true;
    }
    // Keep the whole lines of what went in, cut the rest.
    size_t whole = done;
    while (whole > 0 && bytes[whole - 1] != '\n') --whole;
    LARGE_INTEGER end;
    // With 500 bytes already in the file and 100 of 120 taken, the last newline being the 80th
    // byte, whole is 80 and the file is to end at 580.
    end.QuadPart = static_cast<LONGLONG>(file.written + whole);
    if (SetFilePointerEx(handle, end, nullptr, FILE_BEGIN)) SetEndOfFile(handle);
    file.written += whole;
    return false;
}

// Clearing file makes a second close do nothing; startRecording relies on this when it closes
// after a failed open.
void closeRecording(RecordingFile& file) {
    if (file.open) CloseHandle(reinterpret_cast<HANDLE>(file.handle));
    file = {};
}

#else

namespace {

constexpr size_t kMaxPath = 4096;

// The recordings folder, made if missing; null without the variable.
const char* recordingsFolder() {
    const char* named = getenv(kRecordingsFolderVariable);
    // The 64 spare characters cover what pathOf adds: 7 for flight_, 19 for date and time, 3 for
    // _99 and 4 for .csv make 33, and the separator and terminator bring it to 35.
    if (named == nullptr || *named == '\0' || std::strlen(named) + 64 >= kMaxPath) return nullptr;
    if (mkdir(named, 0777) != 0 && errno != EEXIST) return nullptr;
    return named;
}

bool pathOf(char (&path)[kMaxPath], const char* folder, const Text& stem, const char* ext) {
    const size_t f = std::strlen(folder), s = std::strlen(stem.bytes), e = std::strlen(ext);
    if (f + 1 + s + e + 1 > kMaxPath) return false;
    std::memcpy(path, folder, f);
    size_t at = f;
    if (at == 0 || path[at - 1] != '/') path[at++] = '/';
    std::memcpy(path + at, stem.bytes, s);
    std::memcpy(path + at + s, ext, e + 1);
    return true;
}

// O_EXCL makes open fail with EEXIST when the name is taken, which openRecording reads as the cue
// for the next suffix. O_CLOEXEC keeps the descriptor out of programs the process starts.
int createNew(const char* path) {
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

bool writeAll(int fd, const char* bytes, size_t count, size_t& done) {
    done = 0;
    while (done < count) {
        const ssize_t wrote = write(fd, bytes + done, count - done);
        // A signal can interrupt the call before anything is written; that is retried, not taken
        // as failure.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

}  // namespace

bool openRecording(RecordingFile& file, bool beganConnected) {
    const char* folder = recordingsFolder();
    if (folder == nullptr) return false;
    CalendarTime local, utc;
    if (!calendarNow(local, utc)) return false;
    char rows[kMaxPath];
    char note[kMaxPath];
    Text stem{};
    // Only a taken name moves on to the next suffix; any other error ends the attempt at once.
    for (int suffix = 1; suffix <= kMaxNameSuffix; ++suffix) {
        if (!recordingStem(stem, local, suffix) || !pathOf(rows, folder, stem, ".csv") ||
            !pathOf(note, folder, stem, ".txt"))
            return false;
        const int rowsFile = createNew(rows);
        if (rowsFile < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        const int noteFile = createNew(note);
        if (noteFile < 0) {
            // errno is saved before close and unlink can overwrite it.
            const bool taken = errno == EEXIST;
            close(rowsFile);
            unlink(rows);
            if (taken) continue;
            return false;
        }
        Text text{};
        size_t done = 0;
        const bool noted = recordingNote(text, stem, local, utc, beganConnected) &&
                           writeAll(noteFile, text.bytes, text.used, done);
        // close can report a write error that write did not, so its result decides too.
        const bool closed = close(noteFile) == 0;
        if (!noted || !closed) {
            close(rowsFile);
            unlink(rows);
            unlink(note);
            return false;
        }
        file = {rowsFile, true, 0};
        return true;
    }
    return false;
}

bool writeRows(RecordingFile& file, const char* bytes, size_t count) {
    if (!file.open) return false;
    const int fd = static_cast<int>(file.handle);
    size_t done = 0;
    if (writeAll(fd, bytes, count, done)) {
        file.written += count;
        return true;
    }
    // Keep the whole lines of what went in, cut the rest.
    size_t whole = done;
    while (whole > 0 && bytes[whole - 1] != '\n') --whole;
    // The count takes in the kept lines only once the file has been cut to them.
    if (ftruncate(fd, static_cast<off_t>(file.written + whole)) == 0) file.written += whole;
    return false;
}

void closeRecording(RecordingFile& file) {
    if (file.open) close(static_cast<int>(file.handle));
    file = {};
}

#endif
