// The clock: today's date and time as the program last read them, weekday
// names, time texts for start and running times, and nested elapsed-time
// measurement for long runs. The time comes from a ClockSource so tests can
// set it; theClock() is the one the program uses.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "store/text.h"

namespace tallux {

// One reading of the local date and time.
struct LocalTime {
    int year = 2000;
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 6;  // 0 = Sunday .. 6 = Saturday
};

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual LocalTime now() = 0;
};

// The machine's local time (localtime_r).
class SystemClockSource final : public ClockSource {
public:
    LocalTime now() override;
};

class Clock {
public:
    static constexpr int kTimerSlots = 25;

    Clock();  // reads the system's local time
    explicit Clock(std::unique_ptr<ClockSource> source);

    // Replaces where the time comes from; the last reading and the timers stay.
    void setSource(std::unique_ptr<ClockSource> source);

    void ReadClock();
    int32_t SecondsNow();
    Text DateText(int mode) const;
    int16_t TimerStart();
    Text TimerStop(int mode);

    // The last reading: weekday (8 characters, ANSI) and "YYYY-MM-DD HH:MM:SS".
    const Text& NowText() const { return nowText_; }
    int32_t NowSeconds() const { return nowSeconds_; }
    // The year of the last reading (2000 before the first).
    int NowYear() const { return nowYear_; }
    int16_t TimerDepth() const { return depth_; }

private:
    std::unique_ptr<ClockSource> source_;
    Text nowText_;
    int32_t nowSeconds_ = 0;
    int nowYear_ = 2000;
    std::array<int32_t, kTimerSlots + 1> slots_{};  // slot 0 answers a stop without a start
    int16_t depth_ = 0;
};

// The program's clock, made on first use with the system's local time.
Clock& theClock();

// Shorthands for theClock().
void ReadClock();
int32_t SecondsNow();
Text DateText(int mode);
int16_t TimerStart();
Text TimerStop(int mode);

// Entry n (0..13; any other counts as 0) of the weekday table, ANSI, 8 characters.
Text WeekdayName(int16_t n);
// 0..6 for the day whose name begins with the text; 1 when none does.
int16_t WeekdayNumber(std::string_view ansi);
// Mode 1: clock time "HH:MM"; mode 4: running time "MMM" or "MMM:SS".
Text TimeText(int mode, int32_t seconds);
// Reads "9:05", "09.05", "45:30"...: mode 1 hours and minutes, mode 4 minutes and seconds.
int32_t TimeValue(int mode, std::string_view text);

}  // namespace tallux
