// A progress bar on the terminal, for long runs: shown only when the stream is a
// terminal, so redirected output stays clean.
#pragma once

#include <cstdio>
#include <string>

class ProgressBar {
public:
    ProgressBar(std::FILE* out, long total, std::string unit);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    bool shown() const { return out_ != nullptr; }
    // Redraws when the shown fraction has changed.
    void update(long done);
    // Clears the bar's line.
    void finish();

private:
    std::FILE* out_;
    long total_;
    std::string unit_;
    int shownPercent_ = -1;
};
