/*
 * Tests a Clock that takes its time from a replaceable source, so that dates, midnight and elapsed
 * times can be set by hand. ReadClock stores a reading, and the text functions work from that
 * stored reading until the next one. Timers are a stack: TimerStart pushes the current time and
 * TimerStop pops the innermost and gives its length as text. The remaining tests cover the
 * conversions between weekdays or times and their texts, which need no clock.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "store/clock.h"

using namespace tallux;

namespace {

// A clock whose time the test sets; the Clock owns it, the test keeps a pointer.
class SetClock final : public ClockSource {
public:
    explicit SetClock(LocalTime t) : t_(t) {}
    LocalTime now() override { return t_; }
    void set(int h, int m, int s) { t_.hour = h; t_.minute = m; t_.second = s; }
    // Public so that a test can replace the whole reading, with date and weekday; set changes the
    // time of day alone.
    LocalTime t_;
};

struct ClockFixture : ::testing::Test {
    // Must stay declared before clock. Members are initialised in this order, and the lambda that
    // builds clock writes this pointer; the other way round, nullptr would overwrite it
    // afterwards.
    SetClock* source = nullptr;
    Clock clock{[this] {
        auto s = std::make_unique<SetClock>(LocalTime{1999, 12, 30, 14, 5, 9, 4});
        source = s.get();
        return s;
    }()};
};

}  // namespace

TEST_F(ClockFixture, ClockTextAndSeconds) {
    clock.ReadClock();
    EXPECT_EQ(clock.NowText(), "Torsdag 1999-12-30 14:05:09");
    // The weekday is padded to 8 characters, followed by 10 for the date, a space and 8 for the
    // time.
    EXPECT_EQ(clock.NowText().size(), 27u);
    EXPECT_EQ(clock.NowSeconds(), 14 * 3600 + 5 * 60 + 9);
    source->t_ = LocalTime{2024, 3, 2, 0, 0, 0, 6};
    // SecondsNow takes a new reading and stores it, which is why NowText shows the new date with
    // no ReadClock in between.
    EXPECT_EQ(clock.SecondsNow(), 0);
    EXPECT_EQ(clock.NowText(), "Lördag  2024-03-02 00:00:00"_ansi);
}

TEST_F(ClockFixture, DateTextModes) {
    clock.ReadClock();
    EXPECT_EQ(clock.DateText(7), "1999-12");
    // The reading is from December, so the 00 is a fixed text in the month's place.
    EXPECT_EQ(clock.DateText(11), "1999-00");
    EXPECT_EQ(clock.DateText(12), "1999-12-30");
    EXPECT_EQ(clock.DateText(14), "1999-12-30 14:05:09");
    EXPECT_EQ(clock.DateText(3), "");
}

TEST_F(ClockFixture, DateTextKeepsTheLastReadingPastMidnight) {
    source->t_ = LocalTime{1999, 12, 31, 23, 59, 59, 5};
    clock.ReadClock();
    source->t_ = LocalTime{2000, 1, 1, 0, 0, 1, 6};
    EXPECT_EQ(clock.DateText(12), "1999-12-31");
    clock.ReadClock();
    EXPECT_EQ(clock.DateText(12), "2000-01-01");
}

TEST(ClockUnread, DateTextBeforeAnyReadingIsEmpty) {
    Clock c(std::make_unique<SetClock>(LocalTime{}));
    EXPECT_EQ(c.DateText(11), "");
    EXPECT_EQ(c.DateText(14), "");
}

TEST_F(ClockFixture, TimerAcrossMidnight) {
    source->set(23, 59, 50);
    EXPECT_EQ(clock.TimerStart(), 1);
    source->set(0, 0, 10);
    // The plain difference is 10 - 86390 = -86380; a day of 86400 seconds is added to give 20.
    EXPECT_EQ(clock.TimerStop(4), "000:20");
    EXPECT_EQ(clock.TimerDepth(), 0);
}

TEST_F(ClockFixture, NestedTimersAndTheirLimit) {
    source->set(10, 0, 0);
    EXPECT_EQ(clock.TimerStart(), 1);
    source->set(10, 1, 0);
    EXPECT_EQ(clock.TimerStart(), 2);
    source->set(10, 1, 30);
    // The inner timer ran from 10:01:00, giving 30 seconds; the outer one from 10:00:00, giving
    // 90.
    EXPECT_EQ(clock.TimerStop(4), "000:30");
    EXPECT_EQ(clock.TimerStop(4), "001:30");

    for (int i = 1; i <= 25; ++i) EXPECT_EQ(clock.TimerStart(), i);
    source->set(11, 0, 0);
    EXPECT_EQ(clock.TimerStart(), 25);  // the 26th overwrites the innermost slot
    source->set(11, 0, 5);
    EXPECT_EQ(clock.TimerStop(4), "000:05");
    EXPECT_EQ(clock.TimerDepth(), 24);
    while (clock.TimerDepth() > 0) clock.TimerStop(4);
    EXPECT_EQ(clock.TimerStop(4).empty(), false);  // a stop without a start still answers
    EXPECT_EQ(clock.TimerDepth(), 0);
}

TEST(ClockDefault, ProgramClockTakesATestSource) {
    auto s = std::make_unique<SetClock>(LocalTime{2001, 2, 3, 4, 5, 6, 6});
    theClock().setSource(std::move(s));
    ReadClock();
    EXPECT_EQ(DateText(14), "2001-02-03 04:05:06");
    EXPECT_EQ(SecondsNow(), 4 * 3600 + 5 * 60 + 6);
    // theClock is shared by the whole program, so the system source is put back; otherwise later
    // users would stay in 2001. The checks above are EXPECT, which lets this line run even when
    // one fails.
    theClock().setSource(std::make_unique<SystemClockSource>());
}

TEST(ClockSystem, ReadsTheLocalTime) {
    SystemClockSource sys;
    const LocalTime t = sys.now();
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    EXPECT_EQ(t.year, tm.tm_year + 1900);
    EXPECT_EQ(t.weekday, tm.tm_wday);
    Clock c;
    c.ReadClock();
    EXPECT_EQ(c.DateText(12).size(), 10u);
}

TEST(Weekday, Names) {
    EXPECT_EQ(WeekdayName(0), "Söndag  "_ansi);
    EXPECT_EQ(WeekdayName(1), "Måndag  "_ansi);
    EXPECT_EQ(WeekdayName(4), "Torsdag ");
    EXPECT_EQ(WeekdayName(6), "Lördag  "_ansi);
    // Numbers above 6 wrap by 7: 9 gives 2 and 13 gives 6. A negative number gives Sunday.
    EXPECT_EQ(WeekdayName(9), "Tisdag  ");
    EXPECT_EQ(WeekdayName(13), "Lördag  "_ansi);
    EXPECT_EQ(WeekdayName(-1), "Söndag  "_ansi);
    EXPECT_EQ(WeekdayName(14), "Söndag  "_ansi);
}

TEST(Weekday, NumberFromText) {
    struct Case { std::string_view text; int16_t want; };
    // A text matches when it begins one of the padded 8-character names, whatever its case. With a
    // ninth character or no match the answer is 1, Monday, as it is for an empty text.
    const Case cases[] = {
        {"lör"_ansi, 6}, {"LÖRDAG"_ansi, 6}, {"Lördag  "_ansi, 6}, {"Lördag   "_ansi, 1},
        {"", 1}, {"xyz", 1}, {"s", 0}, {"To", 4}, {"Torsdag", 4}, {"Torsdag ", 4},
        {"m", 1}, {"ti", 2}, {"o", 3}, {"f", 5}, {"Fredagen", 1},
    };
    for (auto c : cases) EXPECT_EQ(WeekdayNumber(c.text), c.want) << c.text;
}

TEST(Times, TextForms) {
    struct Case { int mode; int32_t secs; const char* want; };
    // Mode 1 drops the seconds and wraps at a day, so 90000 is 01:00. Mode 4 gives minutes, with
    // seconds only when they are not zero: 2730 is 45 * 60 + 30. A minus sign takes one of the
    // padded places. Texts are cut to 10 characters, which leaves one digit of the seconds for
    // INT32_MAX.
    const Case cases[] = {
        {1, 0, "00:00"},      {1, 32700, "09:05"},   {1, 90000, "01:00"}, {1, 86399, "23:59"},
        {1, 59, "00:00"},     {1, -3600, "-1:00"},
        {4, 59, "000:59"},    {4, 60, "001"},        {4, 2700, "045"},    {4, 2730, "045:30"},
        {4, -30, "-00:30"},   {4, 60000, "1000"},
        {4, INT32_MAX, "35791394:0"},
        {2, 100, ""},
    };
    for (auto c : cases) EXPECT_EQ(TimeText(c.mode, c.secs), c.want) << c.mode << " " << c.secs;
}

TEST(Times, ReadingTimeTexts) {
    struct Case { int mode; std::string_view text; int32_t want; };
    // The sign covers both parts: -1:30 is -(3600 + 1800). Mode 1 ignores a third part. In mode 4
    // an empty second part counts as 0, and at most seven of its digits are read.
    const Case cases[] = {
        {1, "09.05", 32700}, {1, "9:5", 32700}, {1, "9 05", 32700}, {1, "09:05:59", 32700},
        {1, "", 0},          {1, "abc", 0},     {1, "-1:30", -5400}, {1, "  7", 25200},
        {4, "45:30", 2730},  {4, "045", 2700},  {4, "-00:30", -30},  {4, "1::5", 60},
        {4, "12:34567890123", 720 + 3456789},
    };
    for (auto c : cases) EXPECT_EQ(TimeValue(c.mode, c.text), c.want) << c.mode << " '" << c.text << "'";
}

TEST(Times, TextAndValueAgree) {
    for (int32_t s : {0, 59, 60, 2730, 3599, 35999})
        EXPECT_EQ(TimeValue(4, TimeText(4, s)), s) << s;
    // Steps of 60, because mode 1 texts carry no seconds to read back.
    for (int32_t s = 0; s < 86400; s += 60) EXPECT_EQ(TimeValue(1, TimeText(1, s)), s) << s;
}
