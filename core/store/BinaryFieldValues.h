#pragma once

#include <cstdint>

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include "core/store/BinaryTableFile.h"

// Values of record slots.  Dates are stored as days with 1 January of year
// 1 as day 1, times as milliseconds since midnight, date-and-time values as
// a double of milliseconds counting days the same way.  A first 32-bit word
// of 0 reads as 1, so a date never written reads 1 January of year 1 and a
// time never written one millisecond after midnight.
//
// Date-time values are days since 30 December 1899 with the time of day as
// the fraction.

constexpr std::int32_t kStoredDateOf1899_12_30 = 693594;
constexpr double kMSecsPerDay = 86400000.0;

double StoredDateToDateTime(std::int32_t days);
// Raises EConvertError "Invalid date value: …" for a value without a date
// of 1 January 1 to 31 December 9999 (NaN and infinities included).
std::int32_t DateTimeToStoredDate(double value);
double StoredTimeToDateTime(std::int32_t msecs);
// Rounded, not truncated.  Raises EConvertError for NaN and infinities.
std::int32_t DateTimeToStoredTime(double value);
QDate StoredDateToQDate(std::int32_t days);
std::int32_t QDateToStoredDate(const QDate& date);

// The slot's value: QString, int, uint, bool, double, QDate, QTime,
// QDateTime; an invalid QVariant for kinds that have no value (raw codes,
// internal-calc fields).
QVariant SlotValue(const TFieldDef& def, const std::uint8_t* slot);
void SetSlotValue(const TFieldDef& def, std::uint8_t* slot, const QVariant& value);
// Numbers as doubles, Booleans 1/0, dates and times as date-time values,
// strings parsed with the locale's separator (NaN when no number).
double SlotAsFloat(const TFieldDef& def, const std::uint8_t* slot);
void SetSlotFloat(const TFieldDef& def, std::uint8_t* slot, double value);
// Whether the slot holds a value a user sees (not an internal-calc field,
// a raw kind or an empty slot).
bool HasSlotValue(const TFieldDef& def);
// The text a user edits: locale date and time formats, the general float
// text with the locale's separator, "True"/"False"; empty for raw kinds.
QString SlotEditText(const TFieldDef& def, const std::uint8_t* slot);
// Parses that text; an empty text clears the slot.  Raises EConvertError,
// also for a text longer than a string field.
void SetSlotEditText(const TFieldDef& def, std::uint8_t* slot, const QString& text);
// The refusal of a text longer than its string field (a string slot takes
// at most Size characters and never cuts one).
QString TextTooLongText(QStringView text, const TFieldDef& def);
// A string slot's text: up to the first zero byte, at most Size characters.
QString SlotString(const TFieldDef& def, const std::uint8_t* slot);
