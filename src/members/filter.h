// The club's member filter (kept in the club record) and its dialog
// DLG_FILTER "utmatningsfilter".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "ui/sorting.h"
#include "store/ansi.h"
#include "store/records.h"

namespace tallux {

// With the filter off every member passes. Otherwise a member passes when
// one of these holds: its fee category is one whose filter flag is set; it
// has a class and "Aktiva" is set; it has an official's code and
// "Funktionärer" is set; its birth year (first two characters of Persnr)
// meets the birth-year condition "=55", "<55", ">55" or "55".
// The birth years are read against the clock's year.
bool MemberPasses(const InfoRec& club, const MedlRec& member, bool filterOn);
// The birth-year condition alone; a year or value that is not a number fails.
// Two digits name the year within the hundred years up to referenceYear (the
// rule of the class check): in 2026 "09" is 2009 and "85" is 1985, so ">85"
// takes a member born 2009.
bool BirthYearPasses(std::string_view condition, std::string_view persnr, int referenceYear);

// The filter settings of a club (and its output sort), for operations that
// preset them for their own member pick and put the club's back afterwards.
struct FilterSettings {
    std::array<int32_t, 5> categoryFlags{};  // rows 1..5
    int32_t aktiva = 0;
    int32_t funktionarer = 0;
    std::array<uint8_t, 3> reserved1204{};
    Text fodelsear;
    SortSpec sortering{};

    static FilterSettings Of(const InfoRec& club);
    void ApplyTo(InfoRec& club, bool withSort = true) const;
};

// Keeps the club's filter (and sort) settings while an operation presets
// its own, and puts them back when it goes out of scope.
class FilterPreset {
public:
    explicit FilterPreset(InfoRec& club, bool withSort = true)
        : club_(club), saved_(FilterSettings::Of(club)), withSort_(withSort) {}
    ~FilterPreset() { saved_.ApplyTo(club_, withSort_); }
    FilterPreset(const FilterPreset&) = delete;
    FilterPreset& operator=(const FilterPreset&) = delete;

private:
    InfoRec& club_;
    FilterSettings saved_;
    bool withSort_;
};

// DLG_FILTER: buttons 101 "Kategorier", 102 "Aktiva", 103 "Funktionärer",
// 104 "Personnummer"; check boxes 111..115 for the category rows 1..5;
// edit 141 with the birth-year condition. OK (1) stores, Cancel (2) does not.
class FilterDialog {
public:
    static constexpr int kKategorier = 101, kAktiva = 102, kFunktionarer = 103, kPersonnummer = 104;
    static constexpr int kFirstCategory = 111, kLastCategory = 115;
    static constexpr int kFodelsear = 141;
    static constexpr int kFodelsearWidth = 3;

    explicit FilterDialog(InfoRec& club);

    Text caption() const { return Text("utmatningsfilter"); }
    // The label of a control (the category boxes show the category codes).
    Text label(int ctl) const;
    bool checked(int ctl) const;
    void setChecked(int ctl, bool on);
    const Text& fodelsear() const { return fodelsear_; }
    void setFodelsear(std::string_view ansi);
    // The status text shown while a control has the focus.
    Text focus(int ctl) const;

    void ok();      // stores the settings in the club record
    void cancel();  // leaves the club record as it was

private:
    InfoRec& club_;
    std::array<bool, 4> buttons_{};     // 101..104
    std::array<bool, 5> categories_{};  // 111..115
    Text fodelsear_;
};

}  // namespace tallux
