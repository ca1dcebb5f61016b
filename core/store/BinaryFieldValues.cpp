/*
 * Converts between the fixed-width slots of a table record and the forms a program or a user
 * handles: QVariant, date-time double and editable text. The value readers and setters first ask
 * HasSlotValue, then branch on the field's DataType. Writes funnel downwards: SetSlotValue passes
 * text for other than string fields to SetSlotEditText and many other kinds to SetSlotFloat, and
 * these end in StoreInteger, StoreString, StoreDateTime or a plain Store. A refusal is an
 * exception raised before the slot is touched, so the old content stays in place.
 */
#include "core/store/BinaryFieldValues.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <QDateTime>
#include <QtEndian>

#include "core/text/DateTime.h"
#include "core/text/FloatText.h"
#include "core/base/LocaleSettings.h"
#include "core/numerics/Round.h"

namespace {

// QDate counts 1 January of year 1 as Julian day 1721426, so taking 1721425 away makes it stored
// day 1.
constexpr qint64 kJulianDayOfStoredDay0 = 1721425;

// Works on any address: a slot may start at an odd offset in its record, and the Qt call needs no
// alignment.
template <typename T>
T Load(const std::uint8_t* p)
{
    return qFromLittleEndian<T>(p);
}

template <typename T>
void Store(std::uint8_t* p, T v)
{
    qToLittleEndian<T>(v, p);
}

// The first 32-bit word of 0 reads as 1.
std::int32_t LoadDateWord(const std::uint8_t* p)
{
    const std::int32_t v = Load<std::int32_t>(p);
    return v == 0 ? 1 : v;
}

// The zero rule applies to the low half of the double here. Whole milliseconds often have a low
// half of 0, as 86400000.0 does; setting it to 1 moves the value by a tiny step that the rounding
// in SplitDateTime removes. The change is made in a copy, so reading never alters the slot.
double LoadDateTimeMSecs(const std::uint8_t* p)
{
    std::uint8_t bytes[8];
    std::memcpy(bytes, p, 8);
    if (Load<std::int32_t>(bytes) == 0)
        Store<std::int32_t>(bytes, 1);
    return Load<double>(bytes);
}

// Days (stored counting) and milliseconds of the day of a date-and-time slot.
void SplitDateTime(const std::uint8_t* p, qint64& days, qint64& msecs)
{
    const double value = LoadDateTimeMSecs(p);
    // NaN and infinities count as 0, which the last step turns into midnight of day 1.
    const qint64 total = std::isfinite(value) ? static_cast<qint64>(std::llround(value)) : 0;
    days = total / 86400000;
    msecs = total % 86400000;
    // Division truncates toward zero, so a total of -1 first gives day 0 and -1 ms, corrected here
    // to day -1 and 86399999 ms. The limit below then raises the day alone and leaves the time.
    if (msecs < 0) {
        msecs += 86400000;
        --days;
    }
    if (days < 1)  // an all-zero slot is the first day of year 1
        days = 1;
}

// The fraction of a date-time value is the time of day whatever the sign, so it is subtracted from
// a negative date. 29 December 1899 06:00 is stored day 693593, date -1, and becomes -1.25.
double DateTimeSlotToDateTime(const std::uint8_t* p)
{
    qint64 days, msecs;
    SplitDateTime(p, days, msecs);
    const double date = static_cast<double>(days - kStoredDateOf1899_12_30);
    const double time = static_cast<double>(msecs) / kMSecsPerDay;
    return date < 0 ? date - time : date + time;
}

// Joins the day and the rounded time as whole milliseconds: 1.5 is day 693595 plus 43200000 ms.
void StoreDateTime(std::uint8_t* p, double value)
{
    const double days = static_cast<double>(DateTimeToStoredDate(value));
    const double msecs = static_cast<double>(DateTimeToStoredTime(value));
    Store<double>(p, days * kMSecsPerDay + msecs);
}

// Never returns, so callers use the parsed value straight after their check.
[[noreturn]] void NotValid(const QString& text, const char* what)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

// Starts from the 32-bit limits and narrows them for the two 16-bit kinds. The comparison is done
// in 64 bits before any cast, so nothing wraps: 40000 is refused for ftSmallint and fits ftWord,
// -1 the other way round.
void StoreInteger(const TFieldDef& def, std::uint8_t* slot, qint64 v)
{
    qint64 low = std::numeric_limits<std::int32_t>::min();
    qint64 high = std::numeric_limits<std::int32_t>::max();
    if (def.DataType == ftSmallint) {
        low = -32768;
        high = 32767;
    } else if (def.DataType == ftWord) {
        low = 0;
        high = 65535;
    }
    if (v < low || v > high)
        throw EConvertError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                                .arg(v).arg(def.Name).arg(low).arg(high));
    if (def.DataType == ftSmallint)
        Store<std::int16_t>(slot, static_cast<std::int16_t>(v));
    else if (def.DataType == ftWord)
        Store<std::uint16_t>(slot, static_cast<std::uint16_t>(v));
    else
        Store<std::int32_t>(slot, static_cast<std::int32_t>(v));
}

void StoreString(const TFieldDef& def, std::uint8_t* slot, QStringView text)
{
    // A text is stored whole or not at all: a cut name would be another
    // name (two species sharing their first characters would merge).
    if (SingleByteLength(text) > std::max(0, def.Size))
        throw EConvertError(TextTooLongText(text, def));
    // Zeroing the whole slot wipes the rest of a longer earlier text and supplies the zero byte
    // SlotString stops at; ToSingleByte writes none.
    std::memset(slot, 0, static_cast<size_t>(def.DataSize));
    ToSingleByte(text, reinterpret_cast<char*>(slot), std::max(0, def.Size));
}

// The locale's short date format with a four-digit year, so that the text
// reads back as the same date.
QString EditDateFormat()
{
    // The test for yyyy must come first, or its two halves would each be doubled. dd.MM.yy becomes
    // dd.MM.yyyy.
    QString format = LocaleSettings::current().shortDateFormat;
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// Falls back to the form 2024-01-31. When both attempts fail the result is an invalid QDate, which
// the caller has to test.
QDate ParseDate(const QString& text)
{
    DateTimeValue value = 0;
    if (TryParseDate(text, value))
        return DateOfValue(value);
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

QTime ParseTime(const QString& text)
{
    DateTimeValue value = 0;
    if (TryStrToTime(text, value))
        return TimeOfValue(value);
    const LocaleSettings& ls = LocaleSettings::current();
    // The first format that fits wins. The long format leads because SlotEditText writes times in
    // it.
    for (const QString& format : {TimeFormatWithoutZone(ls.longTimeFormat), TimeFormatWithoutZone(ls.shortTimeFormat),
                                  QStringLiteral("H:mm:ss.zzz"),
                                  QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
        const QTime t = QTime::fromString(text, format);
        if (t.isValid())
            return t;
    }
    return QTime();
}

}  // namespace

// On false the readers return an empty value or NaN and the setters return silently, so writing to
// a raw field raises no error.
bool HasSlotValue(const TFieldDef& def)
{
    return !def.InternalCalc && def.DataSize > 0 && def.DataType != ftRawBytes &&
           def.DataType != ftRawText;
}

// All three texts go in with one arg call, so a %2 inside the user's text is quoted as it stands.
QString TextTooLongText(QStringView text, const TFieldDef& def)
{
    return QStringLiteral("'%1' is longer than the %2 characters of field '%3'")
        .arg(text, QString::number(std::max(0, def.Size)), def.Name);
}

// Day 693594 gives 0, day 693595 gives 1, and day 1 gives -693593.
double StoredDateToDateTime(std::int32_t days)
{
    return static_cast<double>(days) - kStoredDateOf1899_12_30;
}

std::int32_t DateTimeToStoredDate(double value)
{
    // Only the dates the system reads and writes (1 January 1 to 31 December
    // 9999) are stored; NaN, infinities and values beyond them are no date.
    return QDateToStoredDate(CheckedDateOfValue(value));
}

double StoredTimeToDateTime(std::int32_t msecs)
{
    return msecs / kMSecsPerDay;
}

// Drops the sign of the fraction, so 1.25 and -1.25 both give 21600000. A fraction just below 1
// can round up to 86400000, one past the day's last millisecond.
std::int32_t DateTimeToStoredTime(double value)
{
    return static_cast<std::int32_t>(Round(std::fabs(value - std::trunc(value)) * kMSecsPerDay));
}

// The constant is 64-bit, so the sum cannot overflow for any stored day.
QDate StoredDateToQDate(std::int32_t days)
{
    return QDate::fromJulianDay(days + kJulianDayOfStoredDay0);
}

std::int32_t QDateToStoredDate(const QDate& date)
{
    return static_cast<std::int32_t>(date.toJulianDay() - kJulianDayOfStoredDay0);
}

QString SlotString(const TFieldDef& def, const std::uint8_t* slot)
{
    // The search for the zero byte covers one byte more than Size but never leaves the slot: Size
    // 10 with DataSize 14 looks at 11 bytes. Negative sizes give an empty text.
    const size_t width = static_cast<size_t>(std::max(0, std::min(def.DataSize, def.Size + 1)));
    const void* end = std::memchr(slot, 0, width);
    const size_t n = end ? static_cast<size_t>(static_cast<const std::uint8_t*>(end) - slot) : width;
    return QString::fromLatin1(reinterpret_cast<const char*>(slot), static_cast<qsizetype>(n));
}

QVariant SlotValue(const TFieldDef& def, const std::uint8_t* slot)
{
    if (!HasSlotValue(def))
        return QVariant();
    switch (def.DataType) {
    case ftString: return SlotString(def, slot);
    // ftSmallint is read signed and ftWord unsigned: the bytes FF FF are -1 in one and 65535 in
    // the other.
    case ftSmallint: return static_cast<int>(Load<std::int16_t>(slot));
    case ftInteger: return Load<std::int32_t>(slot);
    case ftWord: return static_cast<int>(Load<std::uint16_t>(slot));
    case ftBoolean: return Load<std::uint16_t>(slot) != 0;
    case ftFloat:
    case ftCurrency: return Load<double>(slot);
    case ftDate: return StoredDateToQDate(LoadDateWord(slot));
    // The remainder turns a stored 86400000, which rounding can produce, into midnight.
    case ftTime: return QTime::fromMSecsSinceStartOfDay(LoadDateWord(slot) % 86400000);
    case ftDateTime: {
        qint64 days, msecs;
        SplitDateTime(slot, days, msecs);
        // UTC has no daylight-saving gaps, so each stored clock time comes back unshifted.
        return QDateTime(StoredDateToQDate(static_cast<std::int32_t>(days)),
                         QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)), Qt::UTC);
    }
    default: return QVariant();
    }
}

// NaN also stands for a field without a value, so it cannot be told from a NaN stored in an
// ftFloat slot.
double SlotAsFloat(const TFieldDef& def, const std::uint8_t* slot)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (!HasSlotValue(def))
        return nan;
    switch (def.DataType) {
    case ftString:
        return StrToFloatSep(SlotString(def, slot), LocaleSettings::current().decimalSeparator, nan);
    case ftSmallint: return Load<std::int16_t>(slot);
    case ftInteger: return Load<std::int32_t>(slot);
    case ftWord: return Load<std::uint16_t>(slot);
    case ftBoolean: return Load<std::uint16_t>(slot) != 0 ? 1.0 : 0.0;
    case ftFloat:
    case ftCurrency: return Load<double>(slot);
    case ftDate: return StoredDateToDateTime(LoadDateWord(slot));
    case ftTime: return StoredTimeToDateTime(LoadDateWord(slot));
    case ftDateTime: return DateTimeSlotToDateTime(slot);
    default: return nan;
    }
}

// Integer kinds are rounded before their range check; a string field takes the number as text and
// refuses it when it is longer than Size.
void SetSlotFloat(const TFieldDef& def, std::uint8_t* slot, double value)
{
    if (!HasSlotValue(def))
        return;
    switch (def.DataType) {
    case ftString:
        StoreString(def, slot, GeneralFloatText(value, LocaleSettings::current().decimalSeparator));
        break;
    case ftSmallint:
    case ftInteger:
    case ftWord: StoreInteger(def, slot, Round(value)); break;
    case ftBoolean: Store<std::uint16_t>(slot, value != 0 ? 1 : 0); break;
    case ftFloat:
    case ftCurrency: Store<double>(slot, value); break;
    case ftDate: Store<std::int32_t>(slot, DateTimeToStoredDate(value)); break;
    case ftTime: Store<std::int32_t>(slot, DateTimeToStoredTime(value)); break;
    case ftDateTime: StoreDateTime(slot, value); break;
    default: break;
    }
}

void SetSlotValue(const TFieldDef& def, std::uint8_t* slot, const QVariant& value)
{
    if (!HasSlotValue(def))
        return;
    // A slot has no null marker: a cleared number reads as 0 and a cleared date as day 1.
    if (!value.isValid() || value.isNull()) {
        std::memset(slot, 0, static_cast<size_t>(def.DataSize));
        return;
    }
    // The kinds bulk writes pass most are read in place, without a copy or
    // a conversion through the meta-type system.
    const int type = value.typeId();
    // String fields go first, so that text meant for them is stored as it is and not parsed.
    if (def.DataType == ftString) {
        if (type == QMetaType::QString)
            StoreString(def, slot, *static_cast<const QString*>(value.constData()));
        else
            StoreString(def, slot, value.toString());
    } else if (type == QMetaType::QString) {
        SetSlotEditText(def, slot, value.toString());
    } else if (type == QMetaType::QDate) {
        const QDate date = *static_cast<const QDate*>(value.constData());
        if (def.DataType == ftDate && date >= QDate(1, 1, 1) && date <= QDate(9999, 12, 31))
            Store<std::int32_t>(slot, QDateToStoredDate(date));
        else
            SetSlotFloat(def, slot, StoredDateToDateTime(QDateToStoredDate(date)));
    } else if (type == QMetaType::Int &&
               (def.DataType == ftSmallint || def.DataType == ftInteger || def.DataType == ftWord)) {
        StoreInteger(def, slot, *static_cast<const int*>(value.constData()));
    } else if (type == QMetaType::Double && (def.DataType == ftFloat || def.DataType == ftCurrency)) {
        Store<double>(slot, *static_cast<const double*>(value.constData()));
    } else if (type == QMetaType::QTime) {
        SetSlotFloat(def, slot, value.toTime().msecsSinceStartOfDay() / kMSecsPerDay);
    } else if (type == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        // The date and time are taken as dt shows them, with no conversion between time zones.
        const double date = StoredDateToDateTime(QDateToStoredDate(dt.date()));
        const double time = dt.time().msecsSinceStartOfDay() / kMSecsPerDay;
        SetSlotFloat(def, slot, date < 0 ? date - time : date + time);
    } else if (type == QMetaType::Bool) {
        SetSlotFloat(def, slot, value.toBool() ? 1.0 : 0.0);
    } else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
               type == QMetaType::ULongLong) {
        if (def.DataType == ftSmallint || def.DataType == ftInteger || def.DataType == ftWord)
            StoreInteger(def, slot, value.toLongLong());
        else
            SetSlotFloat(def, slot, value.toDouble());
    } else {
        SetSlotFloat(def, slot, value.toDouble());
    }
}

// Writes the forms SetSlotEditText parses. The default branch serves the integer kinds.
QString SlotEditText(const TFieldDef& def, const std::uint8_t* slot)
{
    if (!HasSlotValue(def))
        return QString();
    const LocaleSettings& ls = LocaleSettings::current();
    const QVariant v = SlotValue(def, slot);
    switch (def.DataType) {
    case ftString: return v.toString();
    case ftBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftFloat:
    case ftCurrency: return GeneralFloatText(v.toDouble(), ls.decimalSeparator);
    case ftDate: return v.toDate().toString(EditDateFormat());
    case ftTime: return v.toTime().toString(TimeFormatWithoutZone(ls.longTimeFormat));
    case ftDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.date().toString(EditDateFormat()) + QLatin1Char(' ') +
               dt.time().toString(TimeFormatWithoutZone(ls.longTimeFormat));
    }
    default: return QString::number(v.toLongLong());
    }
}

void SetSlotEditText(const TFieldDef& def, std::uint8_t* slot, const QString& text)
{
    if (!HasSlotValue(def))
        return;
    if (def.DataType == ftString) {
        StoreString(def, slot, text);
        return;
    }
    // Blanks around other values are dropped, while a string field above keeps its own. Error
    // messages still quote the text as typed.
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        std::memset(slot, 0, static_cast<size_t>(def.DataSize));
        return;
    }
    switch (def.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord: {
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        if (!ok)
            NotValid(text, "integer value");
        StoreInteger(def, slot, v);
        break;
    }
    case ftBoolean:
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            Store<std::uint16_t>(slot, 1);
        else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            Store<std::uint16_t>(slot, 0);
        else
            NotValid(text, "boolean value");
        break;
    case ftFloat:
    case ftCurrency: {
        double v = 0;
        if (!TryStrToFloatSep(t, v, LocaleSettings::current().decimalSeparator))
            NotValid(text, "floating point value");
        Store<double>(slot, v);
        break;
    }
    case ftDate: {
        const QDate d = ParseDate(t);
        if (!d.isValid())
            NotValid(text, "date");
        Store<std::int32_t>(slot, QDateToStoredDate(d));
        break;
    }
    case ftTime: {
        const QTime tm = ParseTime(t);
        if (!tm.isValid())
            NotValid(text, "time");
        Store<std::int32_t>(slot, tm.msecsSinceStartOfDay());
        break;
    }
    case ftDateTime: {
        // The first blank parts date from time: 2024-01-31 13:45 splits at position 10. Without a
        // blank the time is midnight.
        const int blank = t.indexOf(QLatin1Char(' '));
        const QDate d = ParseDate(blank < 0 ? t : t.left(blank));
        const QTime tm = blank < 0 ? QTime(0, 0) : ParseTime(t.mid(blank + 1).trimmed());
        if (!d.isValid() || !tm.isValid())
            NotValid(text, "date and time");
        // kMSecsPerDay makes this a double product; in 32 bits it would overflow. 30 December 1899
        // 00:00:01 gives 59926521601000.
        Store<double>(slot, QDateToStoredDate(d) * kMSecsPerDay + tm.msecsSinceStartOfDay());
        break;
    }
    default: break;
    }
}
