/*
 * Converts between calendar fields and a day-count double, and formats the result. Encoding and
 * decoding meet in a pair of integer day algorithms based on 1970, shifted to the 1899 base. The
 * current time comes from a replaceable source whose pointer is never null; the system source goes
 * through the Unix conversion and so yields local time.
 */
#include "Vyn_DateTime.h"

#include <cmath>
#include <sys/time.h>

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithms).
int64_t DaysFromCivil(int64_t Y, int64_t M, int64_t D) {
    // Years are counted from March, so a leap day falls at the end: January and February belong to
    // the year before.
    Y -= M <= 2;
    // Division truncates towards zero, so negative years are shifted first to get the floor. One
    // era is 400 years or 146097 days.
    const int64_t era = (Y >= 0 ? Y : Y - 399) / 400;
    const int64_t yoe = Y - era * 400;
    // The 153 / 5 pattern yields the days before a month counted from March: April is month 1 and
    // gives 31.
    const int64_t doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t Z, int32_t& Y, int32_t& M, int32_t& D) {
    Z += 719468;
    const int64_t era = (Z >= 0 ? Z : Z - 146096) / 146097;
    const int64_t doe = Z - era * 146097;
    // The corrections take out leap days, so that the last day of a leap year does not count as a
    // new year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    D = int32_t(doy - (153 * mp + 2) / 5 + 1);
    M = int32_t(mp < 10 ? mp + 3 : mp - 9);
    Y = int32_t(yoe + era * 400 + (M <= 2));
}

const int64_t kEpochShift = 25569; // days from 1899-12-30 to 1970-01-01
const int64_t kMsPerDay = 86400000;

TVynSystemDateSource gSystemDates;
TVynDateSource* gDates = &gSystemDates;

void Put(std::string& Out, int64_t V, int Width) {
    std::string s = std::to_string(V);
    // Pads only; a longer number is written in full.
    if (int(s.size()) < Width) s.insert(0, size_t(Width) - s.size(), '0');
    Out += s;
}

} // namespace

double TVynSystemDateSource::Now() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return UnixToDateTime(tv.tv_sec, int32_t(tv.tv_usec / 1000));
}

void SetDateSource(TVynDateSource* Source) {
    gDates = Source ? Source : &gSystemDates;
}
double NowDateTime() {
    return gDates->Now();
}

double EncodeDateTime(int32_t Year, int32_t Month, int32_t Day, int32_t Hour, int32_t Minute, int32_t Second,
                      int32_t MSec) {
    // Noon on 1970-01-01 gives 25569.5. Fields are not range-checked: hour 24 carries into the
    // next day.
    const int64_t days = DaysFromCivil(Year, Month, Day) + kEpochShift;
    const int64_t ms = ((int64_t(Hour) * 60 + Minute) * 60 + Second) * 1000 + MSec;
    return double(days) + double(ms) / double(kMsPerDay);
}

TVynDateParts DecodeDateTime(double DT) {
    // Work in whole milliseconds so 23:59:59.9995 does not show as 24:00.
    const int64_t total = int64_t(std::llround(DT * double(kMsPerDay)));
    int64_t days = total / kMsPerDay;
    int64_t ms = total % kMsPerDay;
    // Before the base date the time of day still runs forward: -0.25 is 18:00 on 1899-12-29.
    if (ms < 0) {
        ms += kMsPerDay;
        days -= 1;
    }
    TVynDateParts p;
    CivilFromDays(days - kEpochShift, p.Year, p.Month, p.Day);
    p.Hour = int32_t(ms / 3600000);
    p.Minute = int32_t(ms / 60000 % 60);
    p.Second = int32_t(ms / 1000 % 60);
    p.MSec = int32_t(ms % 1000);
    return p;
}

int32_t DateOf(double DT) {
    // Rounds as DecodeDateTime does, so both agree on the day just before midnight.
    const int64_t total = int64_t(std::llround(DT * double(kMsPerDay)));
    int64_t days = total / kMsPerDay;
    if (total % kMsPerDay < 0) days -= 1;
    return int32_t(days);
}

double UnixToDateTime(time_t T, int32_t MSec) {
    tm lt;
    localtime_r(&T, &lt);
    // tm counts years from 1900 and months from 0.
    return EncodeDateTime(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec,
                          MSec);
}

std::string FormatDateTime(const std::string& Pattern, double DT) {
    const TVynDateParts p = DecodeDateTime(DT);
    std::string out;
    size_t i = 0;
    while (i < Pattern.size()) {
        auto at = [&](const char* Token) {
            // Near the end of the pattern compare sees a shorter piece, which does not match.
            // Minutes are "nn", since "mm" is the month.
            return Pattern.compare(i, std::char_traits<char>::length(Token), Token) == 0;
        };
        if (at("yyyy")) {
            Put(out, p.Year, 4);
            i += 4;
        } else if (at("zzz")) {
            Put(out, p.MSec, 3);
            i += 3;
        } else if (at("mm")) {
            Put(out, p.Month, 2);
            i += 2;
        } else if (at("dd")) {
            Put(out, p.Day, 2);
            i += 2;
        } else if (at("hh")) {
            Put(out, p.Hour, 2);
            i += 2;
        } else if (at("nn")) {
            Put(out, p.Minute, 2);
            i += 2;
        } else if (at("ss")) {
            Put(out, p.Second, 2);
            i += 2;
        } else {
            out += Pattern[i++];
        }
    }
    return out;
}
