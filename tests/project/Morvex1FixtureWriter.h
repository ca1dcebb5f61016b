/*
 * Builds binary records by joining byte strings: small encoders turn numbers and texts into fields
 * of fixed width, and a Write overload for each struct puts them in file order. Numbers are stored
 * low byte first and texts as Latin-1. Fields that a struct doesn't offer are written as zeros, so
 * they still take up their room. Each record type thus has one size whatever its values, and a
 * changed width or order shifts all the fields behind it.
 */
#pragma once

// Writes records of the DOS version's files from plain structs, following
// the record layouts byte by byte.  The writer is checked against bytes
// worked by hand (test_morvex1_files.cpp), so that it and the readers
// cannot share a mistake.

#include <cmath>
#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QtEndian>

namespace mx1 {

// The 6-byte real of a value (0 gives six zero bytes).
inline QByteArray Real6(double value)
{
    QByteArray b(6, '\0');
    if (value == 0)
        return b;
    const bool negative = value < 0;
    int exponent = 0;
    // The sign is handled apart, so frexp gets the absolute value. For 10 it gives 0.625 and
    // exponent 4, that is 1.25 * 2^3: the exponent byte becomes 132 and the fraction 0.25 * 2^39 =
    // 2^37.
    const double mantissa = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
    // value = 1.f * 2^(exponent - 1)
    const auto fraction = static_cast<std::uint64_t>(std::llround((mantissa * 2 - 1) * std::ldexp(1.0, 39)));
    b[0] = static_cast<char>(exponent - 1 + 129);
    // Low byte first. The 39 fraction bits leave the top bit of the last byte free for the sign:
    // 10 is 84 00 00 00 00 20 in hex, and -10 ends in A0 instead.
    for (int i = 0; i < 5; ++i)
        b[1 + i] = static_cast<char>((fraction >> (8 * i)) & 0xFF);
    if (negative)
        b[5] = static_cast<char>(static_cast<unsigned char>(b[5]) | 0x80);
    return b;
}

inline QByteArray Int16(int v)
{
    // Only the low 16 bits are kept, so v should lie within -32768 to 32767.
    QByteArray b(2, '\0');
    qToLittleEndian<qint16>(static_cast<qint16>(v), b.data());
    return b;
}

inline QByteArray Int32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

inline QByteArray Single(float v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<float>(v, b.data());
    return b;
}

inline QByteArray Byte(int v)
{
    // Keeps the low 8 bits, which lets it take character codes as well as small numbers.
    return QByteArray(1, static_cast<char>(v));
}

// text(N): the length byte (the text's length unless given), N characters.
inline QByteArray Text(const QString& text, int n, int lengthByte = -1)
{
    // The field always takes n + 1 bytes, as the characters are cut or filled with zeros to n.
    // Text("GN", 5) gives the byte 2, then G, N and three zeros.
    QByteArray b = Byte(lengthByte < 0 ? static_cast<int>(text.size()) : lengthByte);
    QByteArray chars = text.toLatin1().left(n);
    chars.append(QByteArray(n - chars.size(), '\0'));
    return b + chars;
}

struct DataRecord
{
    QString species;
    // A value of 0 or more is written as the length byte in place of the text's own length, so a
    // test can make the two disagree.
    int speciesLength = -1;
    double date = 0;
    int station = 0;
    char gear = 0;
    double relativeEffort = 0;
    int mesh = 0;
    int stratum = 0;
    int settingType = 0;
    int length = 0;
    double weight = 0;
    char sex = 0;
    int stage = 0;
    qint32 freq = 0;
    int duration = 0;
    int div2 = 0;
};

inline QByteArray Write(const DataRecord& r)
{
    // 49 bytes, starting with four zero bytes that no member sets.
    return Int32(0) + Text(r.species, 7, r.speciesLength) + Real6(r.date) + Int16(r.station) + Byte(r.gear) +
           Real6(r.relativeEffort) + Byte(r.mesh) + Int16(r.stratum) + Byte(r.settingType) + Int16(r.length) +
           Real6(r.weight) + Byte(r.sex) + Byte(r.stage) + Int32(r.freq) + Int16(r.duration) + Int16(r.div2);
}

struct SpeciesRecord
{
    QString id, latin, local;
    float a = 0, b = 0;
};

inline QByteArray Write(const SpeciesRecord& r)
{
    // 77 bytes; the third 14-character text is always empty.
    return Int16(0) + Text(r.id, 7) + Text(r.latin, 28) + Text(r.local, 14) + Text(QString(), 14) + Single(r.a) +
           Single(r.b);
}

struct GearRecord
{
    int meshId = 0;
    char gearId = 0;
    double gearSize = 0;
    QString meshLabel, name, unit;
};

inline QByteArray Write(const GearRecord& r)
{
    // 53 bytes, the last 15 of them zeros.
    return Byte(0) + Byte(r.meshId) + Byte(r.gearId) + Real6(r.gearSize) + Text(r.meshLabel, 5) + Text(r.name, 14) +
           Text(r.unit, 7) + QByteArray(15, '\0');
}

struct StationRecord
{
    int id = 0;
    QString name, shortName;
    float latitude = 0, longitude = 0;
    char ns = 0, ew = 0;
};

inline QByteArray Write(const StationRecord& r)
{
    // 68 bytes, the last 19 of them zeros.
    return Int16(0) + Int16(r.id) + Text(r.name, 28) + Text(r.shortName, 5) + Single(r.latitude) +
           Single(r.longitude) + Byte(r.ns) + Byte(r.ew) + QByteArray(19, '\0');
}

struct SettingTypeRecord
{
    int id = 0;
    QString name, label;
};

inline QByteArray Write(const SettingTypeRecord& r)
{
    return Byte(0) + Byte(r.id) + Text(r.name, 28) + Text(r.label, 7);
}

struct InfoHeader
{
    QString title;
    char dataKind = 'A';
    // Written as given; the caller has to keep it in step with the records it writes.
    qint32 count = 0;
};

inline QByteArray Write(const InfoHeader& r)
{
    return Text(r.title, 60) + Text(QString(), 19) + Byte(r.dataKind) + Int32(r.count) + Real6(0) + Byte(0);
}

struct ConstantRecord
{
    double duration = 0;
    int stages = 0;
    bool cm = false;
    int trap = 0;
    double nets = 0;
    int line = 0;
    char gearKind = 'F';
    char effortKind = 'A';
    char latin = 0;
};

inline QByteArray Write(const ConstantRecord& r)
{
    // 60 bytes. The zero fields between line and gearKind keep the three kind and language bytes
    // at their offsets near the end.
    return Int16(0) + Real6(r.duration) + Byte(r.stages) + Byte(r.cm ? 1 : 0) + QByteArray(5, '\0') + Int16(r.trap) +
           Real6(r.nets) + Int16(r.line) + Real6(0) + Int16(0) + Int16(0) + Int16(0) + Real6(0) + Real6(0) +
           Real6(0) + Byte(r.gearKind) + Byte(0) + Byte(r.effortKind) + Byte(r.latin) + Byte(0);
}

}  // namespace mx1
