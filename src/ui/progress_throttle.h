// Progress that costs nothing: a long loop may report every line it works
// on, the window or the terminal shows at most about ten states a second.
// The latest text of every line is kept, so whatever is shown when the
// window closes (or the next state is due) is the last state, never an
// older one.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace tallux {

class ProgressThrottle {
public:
    using Clock = std::chrono::steady_clock;
    using Now = Clock::time_point (*)();
    // About ten states a second.
    static constexpr std::chrono::milliseconds kInterval{100};

    explicit ProgressThrottle(Now now = &Clock::now) : now_(now), last_(now()) {}
    // The interval starts again (a window has just been shown).
    void restart() { last_ = now_(); }
    // True, and the interval starts again, when the last state shown is a
    // tenth of a second old.
    bool due() {
        const Clock::time_point t = now_();
        if (t - last_ < kInterval) return false;
        last_ = t;
        return true;
    }

private:
    Now now_;
    Clock::time_point last_;
};

// The lines of one progress window (1..8) as reported, and which of them
// have changed since they were last shown.
class ProgressLines {
public:
    static constexpr int kLines = 8;
    void set(int line, std::string_view text) {
        if (line < 1 || line > kLines) return;
        auto& l = lines_[static_cast<std::size_t>(line - 1)];
        if (l.text == text && !l.pending) return;
        l.text.assign(text);
        l.pending = true;
    }
    const std::string& text(int line) const {
        static const std::string none;
        return line >= 1 && line <= kLines ? lines_[static_cast<std::size_t>(line - 1)].text : none;
    }
    bool anyPending() const {
        for (const auto& l : lines_)
            if (l.pending) return true;
        return false;
    }
    // The changed lines in line order, counted as shown.
    std::vector<int> takePending() {
        std::vector<int> out;
        for (int i = 0; i < kLines; ++i)
            if (lines_[static_cast<std::size_t>(i)].pending) {
                lines_[static_cast<std::size_t>(i)].pending = false;
                out.push_back(i + 1);
            }
        return out;
    }
    void clear() { lines_ = {}; }

private:
    struct Line {
        std::string text;
        bool pending = false;
    };
    std::array<Line, kLines> lines_{};
};

}  // namespace tallux
