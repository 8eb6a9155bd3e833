#pragma once

#include "core/Export.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

// How the module writes and reads dates and numbers as text. Patterns use the
// classic tokens: d dd ddd dddd, m mm mmm mmmm (minutes right after an hour
// token), yy yyyy, h hh, n nn, s ss, z zzz, am/pm; "/" stands for DateSeparator,
// ":" for TimeSeparator; text in single or double quotes is copied as it is.
struct EXPEDICAO_CORE_EXPORT FormatSettings {
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    // Two-digit years within this many years before now belong to this century.
    int TwoDigitYearCenturyWindow = 50;

    // Separators of the given locale, patterns as above.
    static FormatSettings FromLocale(const QLocale& locale);
    // Comma decimal, dot thousands: what Brazilian users see.
    static FormatSettings BrazilianPortuguese();
};

// The module-wide settings: separators of the user's locale until set, short
// date format "dd/mm/yyyy".
EXPEDICAO_CORE_EXPORT FormatSettings& GlobalFormatSettings();

EXPEDICAO_CORE_EXPORT QString FormatDateTime(const QString& pattern, const QDateTime& value,
                                             const FormatSettings& fs = GlobalFormatSettings());
EXPEDICAO_CORE_EXPORT QString DateToStr(const QDate& date,
                                        const FormatSettings& fs = GlobalFormatSettings());
EXPEDICAO_CORE_EXPORT QString TimeToStr(const QTime& time,
                                        const FormatSettings& fs = GlobalFormatSettings());
// Date, then the time when it is not midnight.
EXPEDICAO_CORE_EXPORT QString DateTimeToStr(const QDateTime& value,
                                            const FormatSettings& fs = GlobalFormatSettings());

// Reads a date written in the order of ShortDateFormat ("1/3/2024", "01/03/24");
// a missing year is the current one. Throws EConvertError.
EXPEDICAO_CORE_EXPORT QDate StrToDate(const QString& text,
                                      const FormatSettings& fs = GlobalFormatSettings());
// A date as above, optionally followed by a time "hh:nn[:ss]". Throws EConvertError.
EXPEDICAO_CORE_EXPORT QDateTime StrToDateTime(const QString& text,
                                              const FormatSettings& fs = GlobalFormatSettings());

// Number formatting with a pattern of sections "positive;negative;zero", each
// made of 0 (digit), # (optional digit), . (decimal point), , (thousands
// grouping, anywhere) and literal text: "#,0.000;-#,0.000" gives "1.234,500".
EXPEDICAO_CORE_EXPORT QString FormatFloat(const QString& pattern, double value,
                                          const FormatSettings& fs = GlobalFormatSettings());
// Fixed notation with the given number of decimals, optionally grouped.
EXPEDICAO_CORE_EXPORT QString FormatFixed(double value, int decimals, bool thousands,
                                          const FormatSettings& fs = GlobalFormatSettings());
// The shortest text that reads back as the same number (15 significant digits),
// with the decimal separator: 12 -> "12", 0.5 -> "0,5".
EXPEDICAO_CORE_EXPORT QString FloatToStr(double value,
                                         const FormatSettings& fs = GlobalFormatSettings());
// Reads a number written with the decimal separator (no grouping); surrounding
// blanks are ignored. Throws EConvertError.
EXPEDICAO_CORE_EXPORT double StrToFloat(const QString& text,
                                        const FormatSettings& fs = GlobalFormatSettings());
EXPEDICAO_CORE_EXPORT bool TryStrToFloat(const QString& text, double& value,
                                         const FormatSettings& fs = GlobalFormatSettings());
// A whole number in decimal, or the default when the text is not one.
EXPEDICAO_CORE_EXPORT int StrToIntDef(const QString& text, int fallback);
