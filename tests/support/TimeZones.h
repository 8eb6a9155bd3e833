#pragma once

// Time zones for tests of wall-clock dates: the machine's zone can be switched
// inside one test process, so a table of zones runs in one test.
//
//   for (const char* zone : kTestTimeZones) {
//       SCOPED_TRACE(zone);
//       ScopedTimeZone tz(zone);
//       ... QDateTime's local time is now that zone's ...
//   }

#include <QByteArray>
#include <ctime>

// Zones with what tends to break wall-clock handling: no offset, negative and
// positive whole-hour offsets, a half-hour one, and one that kept daylight
// saving (America/Sao_Paulo until 2019: 2018-11-04 00:00 never happened there,
// 2018-11-04 had 23 hours and 2019-02-16 had 25).
inline constexpr const char* kTestTimeZones[] = {
    "UTC",           "America/Sao_Paulo", "America/Manaus", "Etc/GMT+2",
    "Europe/Lisbon", "Asia/Tokyo",        "Asia/Kolkata",
};

// Sets TZ for the life of this object and makes the C library (and with it
// QDateTime's local time) read it again; the previous TZ comes back after.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")) {
        if (had_)
            previous_ = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool had_;
    QByteArray previous_;
};
