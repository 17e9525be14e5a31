/*
 * Draws a one-line bar by returning to the line's start and overwriting it. A stream that is null
 * or no terminal is stored as null, which turns update and finish into no-ops.
 */
#include "progress.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace {

constexpr int kBarWidth = 40;

}  // namespace

// A total of zero or less becomes 1, so update can divide by it.
ProgressBar::ProgressBar(std::FILE* out, long total, std::string unit)
    : out_(out != nullptr && isatty(fileno(out)) ? out : nullptr),
      total_(std::max(total, 1L)),
      unit_(std::move(unit)) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(long done) {
    if (out_ == nullptr) return;
    done = std::clamp(done, 0L, total_);
    // Rounded down: 50 of 200 gives 25, which fills 10 of the 40 cells.
    const int percent = static_cast<int>(done * 100 / total_);
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    const int filled = percent * kBarWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), '-');
    std::fprintf(out_, "\r[%s] %3d%% %ld/%ld %s", bar.c_str(), percent, done, total_,
                 unit_.c_str());
    std::fflush(out_);
}

void ProgressBar::finish() {
    if (out_ == nullptr || shownPercent_ < 0) return;
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
    // A second finish, such as the destructor's, then does nothing, and a later update draws
    // again.
    shownPercent_ = -1;
}
