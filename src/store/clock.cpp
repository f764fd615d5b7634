/*
 * Turns one reading of a ClockSource into a fixed-width text and a count of seconds since
 * midnight, and converts times of day and running times to and from text. DateText cuts its
 * answers out of the text left by the last ReadClock, so they are empty before the first reading
 * and stand still until the next. SecondsNow, and through it both timer calls, takes a new reading
 * and so moves that text on too. The free functions with the same names as members work on the one
 * clock held by theClock.
 */
#include "store/clock.h"

#include <ctime>

namespace tallux {
namespace {

// Stored as the program has always stored them: OEM, filled to 8 characters.
constexpr std::array<std::string_view, 7> kWeekdays = {
    "S\x94ndag  ", "M\x86ndag  ", "Tisdag  ", "Onsdag  ", "Torsdag ", "Fredag  ", "L\x94rdag  "};

// n must not be negative: -1 % 7 is -1, which the cast makes a huge index. Both callers that take
// outside values check them first.
Text weekdayEntry(int n) { return OemToAnsiText(kWeekdays[static_cast<std::size_t>(n % 7)]); }

Text cut(Text s, std::size_t max) {
    if (s.size() > max) s.resize(max);
    return s;
}

}  // namespace

LocalTime SystemClockSource::now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalTime lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second counts as :59
    lt.weekday = tm.tm_wday;
    return lt;
}

Clock::Clock() : Clock(std::make_unique<SystemClockSource>()) {}

Clock::Clock(std::unique_ptr<ClockSource> source) : source_(std::move(source)) {
    // A null source falls back to the system clock here and in setSource, so ReadClock can use
    // source_ unchecked.
    if (!source_) source_ = std::make_unique<SystemClockSource>();
}

void Clock::setSource(std::unique_ptr<ClockSource> source) {
    source_ = source ? std::move(source) : std::make_unique<SystemClockSource>();
}

void Clock::ReadClock() {
    const LocalTime t = source_->now();
    nowYear_ = t.year;
    const int weekday = t.weekday >= 0 && t.weekday <= 6 ? t.weekday : 0;
    Text s = weekdayEntry(weekday);
    s += IntZeroPad(t.year, 4);
    s += '-';
    s += IntZeroPad(t.month, 2);
    s += '-';
    s += IntZeroPad(t.day, 2);
    s += ' ';
    s += IntZeroPad(t.hour, 2);
    s += ':';
    s += IntZeroPad(t.minute, 2);
    s += ':';
    s += IntZeroPad(t.second, 2);
    nowText_ = std::move(s);
    nowSeconds_ = t.hour * 3600 + t.minute * 60 + t.second;
}

int32_t Clock::SecondsNow() {
    ReadClock();
    return nowSeconds_;
}

Text Clock::DateText(int mode) const {
    // Positions in the clock text, counted from 1: year at 9, month at 14,
    // day at 17, hours at 20.
    auto part = [this](std::size_t from, std::size_t to) -> Text {
        if (nowText_.size() < from) return {};
        return nowText_.substr(from - 1, to - from + 1);
    };
    switch (mode) {
        case 7: return part(9, 15);
        // The month is replaced by zeros: a reading in 2024-05 gives "2024-00".
        case 11: return nowText_.empty() ? Text{} : part(9, 13) + "00";
        case 12: return part(9, 18);
        case 14: return part(9, 27);
        default: return {};
    }
}

int16_t Clock::TimerStart() {
    // Stepping up before storing leaves slot 0 at its initial 0, so a stop without a start yields
    // the seconds since midnight.
    if (depth_ < kTimerSlots) ++depth_;
    slots_[static_cast<std::size_t>(depth_)] = SecondsNow();
    return depth_;
}

Text Clock::TimerStop(int mode) {
    // A start at 23:59:50 (86390) and a stop at 00:00:10 (10) give -86380; adding a day makes 20.
    // Whole days of a longer run are not counted.
    int32_t elapsed = SecondsNow() - slots_[static_cast<std::size_t>(depth_)];
    while (elapsed < 0) elapsed += 86400;  // the run went past midnight
    if (depth_ > 0) --depth_;
    return TimeText(mode, elapsed);
}

Clock& theClock() {
    static Clock clock;
    return clock;
}

void ReadClock() { theClock().ReadClock(); }
int32_t SecondsNow() { return theClock().SecondsNow(); }
Text DateText(int mode) { return theClock().DateText(mode); }
int16_t TimerStart() { return theClock().TimerStart(); }
Text TimerStop(int mode) { return theClock().TimerStop(mode); }

Text WeekdayName(int16_t n) { return weekdayEntry(n >= 0 && n <= 13 ? n : 0); }

int16_t WeekdayNumber(std::string_view ansi) {
    const Text wanted = UpperText(ansi.substr(0, 10));
    if (wanted.empty()) return 1;
    for (int i = 0; i <= 13; ++i) {
        const Text entry = UpperText(weekdayEntry(i));
        // The first match in table order wins, so "T" gives 2 (Tisdag), not 4 (Torsdag).
        if (entry.compare(0, wanted.size(), wanted) == 0 && wanted.size() <= entry.size())
            return static_cast<int16_t>(i % 7);
    }
    return 1;
}

Text TimeText(int mode, int32_t seconds) {
    const int64_t value = seconds;
    // Negated in 64 bits because the magnitude of INT32_MIN does not fit in 32.
    const int64_t mag = value < 0 ? -value : value;
    int64_t m = mag / 60;
    const int64_t s = mag % 60;
    Text out;
    if (mode == 1) {
        // Takes off one day at most: 90000 seconds are 1500 minutes, shown as "01:00".
        if (m >= 1440) m -= 1440;
        out = IntZeroPad(static_cast<int32_t>(m / 60), 2) + ":" + IntZeroPad(static_cast<int32_t>(m % 60), 2);
    } else if (mode == 4) {
        out = IntZeroPad(static_cast<int32_t>(m), 3);
        if (s != 0) out += ":" + IntZeroPad(static_cast<int32_t>(s), 2);
    } else {
        return {};
    }
    // The sign replaces the first character instead of widening the text: -330 in mode 4 turns
    // "005:30" into "-05:30".
    if (value < 0 && !out.empty()) out[0] = '-';
    return cut(std::move(out), 10);
}

int32_t TimeValue(int mode, std::string_view text) {
    const std::string_view t = text.substr(0, 10);
    if (t.empty()) return 0;
    const bool negative = t[0] == '-';
    std::size_t i = 0;
    auto digit = [&](std::size_t k) { return k < t.size() && t[k] >= '0' && t[k] <= '9'; };
    while (i < t.size() && !digit(i)) ++i;
    // With at most ten characters read, neither a group nor the products below can overflow 64
    // bits.
    int64_t group[3] = {0, 0, 0};
    for (int g = 0; g < 3 && i < t.size(); ++g) {
        while (digit(i)) {
            group[g] = group[g] * 10 + (t[i] - '0');
            ++i;
        }
        ++i;  // the character that ended the group
    }
    int64_t v = 0;
    // "09.05" gives 9 * 3600 + 5 * 60 = 32700 in mode 1; a third group is read but not counted.
    if (mode == 1) v = group[0] * 3600 + group[1] * 60;
    else if (mode == 4) v = group[0] * 60 + group[1];
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace tallux
