#pragma once
// Wall-clock date and time as a day count (whole days since 1899-12-30, the fraction is the time of
// day), local time, with a source that tests replace to cross midnight. The ms clock is Vyn_Clock.h.
#include <cstdint>
#include <ctime>
#include <string>

class TVynDateSource {
public:
    virtual ~TVynDateSource() = default;
    // The local date and time now.
    virtual double Now() = 0;
};

// The system's local time, to the millisecond.
class TVynSystemDateSource : public TVynDateSource {
public:
    double Now() override;
};

// Installs a source (nullptr restores the system one); the caller keeps ownership.
void SetDateSource(TVynDateSource* Source);
double NowDateTime();

struct TVynDateParts {
    int32_t Year, Month, Day, Hour, Minute, Second, MSec;
};

double EncodeDateTime(int32_t Year, int32_t Month, int32_t Day, int32_t Hour = 0, int32_t Minute = 0,
                      int32_t Second = 0, int32_t MSec = 0);
TVynDateParts DecodeDateTime(double DT);
// The whole-day part, the one that tells calendar days apart.
int32_t DateOf(double DT);
// Local date-time of a Unix time (as file times are given).
double UnixToDateTime(time_t T, int32_t MSec = 0);

// Formats with the tokens yyyy, mm, dd, hh, nn, ss, zzz; every other character is copied. The
// separators are always ":" "/" "." whatever the user's locale, so logs read the same everywhere.
std::string FormatDateTime(const std::string& Pattern, double DT);
