/*
 * Decodes fixed-size binary records of five list kinds, an info header and a constants record into
 * import values and project settings. Each reader takes one whole record from the stream, walks
 * its bytes with a RecordReader in stored order, and the list readers place the results by index
 * through SetValue. ReadMorvex1Record picks the list reader by the same kind numbers, 0 to 4, that
 * give the record size and file name. The info header has to be read before the data records,
 * because its individualData flag decides how their counts are taken. The constants record goes to
 * ApplyConstantSettings, which sets units, captions and effort expressions.
 */
#include "project/Morvex1Files.h"

#include <cmath>

#include <QIODevice>
#include <QtEndian>

#include "core/base/LocaleSettings.h"
#include "core/numerics/Round.h"
#include "core/store/StdSchema.h"
#include "core/store/Units.h"
#include "core/text/DateTime.h"
#include "core/text/FloatText.h"
#include "project/DBColumn.h"
#include "project/DBManager.h"
#include "project/DataSourceTable.h"

namespace {

// One record read whole; a file that ends inside it is read to its end, so
// a loop over the file stops.
QByteArray ReadRecordBytes(QIODevice& stream, int size)
{
    QByteArray bytes = stream.read(size);
    // At the end of the file the read gives no bytes and this throws too, so a loop has to test
    // for the end before it asks for another record.
    if (bytes.size() != size) {
        stream.seek(stream.size());
        throw ERecordImportError(QStringLiteral("Read beyond end of file"));
    }
    return bytes;
}

// A cursor over one record's bytes.
class RecordReader
{
public:
    // Keeps a reference, so the byte array must outlive the reader. The cursor is not checked
    // against the size: the fields read and skipped must add up to no more than the record.
    explicit RecordReader(const QByteArray& bytes) : m_bytes(bytes) {}
    const unsigned char* At() const { return reinterpret_cast<const unsigned char*>(m_bytes.constData()) + m_pos; }
    void Skip(int n) { m_pos += n; }
    int Byte()
    {
        const int value = *At();
        ++m_pos;
        return value;
    }
    QString Char()
    {
        const char c = static_cast<char>(Byte());
        // A zero byte means no value and gives an empty text, which callers turn into a null QChar
        // or store as it is.
        return c == 0 ? QString() : QString::fromLatin1(&c, 1);
    }
    qint16 Int16()
    {
        const qint16 value = qFromLittleEndian<qint16>(At());
        m_pos += 2;
        return value;
    }
    qint32 Int32()
    {
        const qint32 value = qFromLittleEndian<qint32>(At());
        m_pos += 4;
        return value;
    }
    float Single()
    {
        const float value = qFromLittleEndian<float>(At());
        m_pos += 4;
        return value;
    }
    double Real6()
    {
        const double value = Real6ToDouble(At());
        m_pos += 6;
        return value;
    }
    // A length byte and N characters: at most N of them count, and the
    // field always takes N + 1 bytes.  A NUL among them refuses the record
    // (ERecordImportError): stored, the text would end there.
    QString Text(int n)
    {
        // Byte() has moved past the length, so At() now points to the first character. With n = 7
        // and a length byte of 200, 7 characters count.
        const int length = std::min(Byte(), n);
        const QString text = QString::fromLatin1(reinterpret_cast<const char*>(At()), length);
        m_pos += n;
        // Just the counted characters are tested; NULs in the unused rest of the field do no harm.
        if (text.contains(QChar(0)))
            throw ERecordImportError(QStringLiteral("The text '%1' holds a NUL character (shown as \\0)")
                                         .arg(QString(text).replace(QChar(0), QLatin1String("\\0"))));
        return text;
    }

private:
    const QByteArray& m_bytes;
    int m_pos = 0;
};

// Rounded to decimals places, halves to even.
double RoundTo(double value, int decimals)
{
    // With 2 decimals, 0.125 becomes 12.5, then 12, and gives 0.12, while 0.375 becomes 37.5, then
    // 38, and gives 0.38.
    const double scale = std::pow(10.0, decimals);
    return static_cast<double>(Round(value * scale)) / scale;
}

void SetValue(TImportValues& values, int index, const QVariant& value)
{
    // A position the list does not have is dropped silently, so a shorter list takes just the
    // fields it has room for. The record readers fill from index 1 and leave index 0 alone.
    if (index >= 0 && index < values.size())
        values[index] = value;
}

// The mesh label as a number: the locale's decimal separator, then '.'.
double MeshSize(const QString& label)
{
    double value = 0;
    const QString text = label.trimmed();
    if (TryStrToFloatSep(text, value, LocaleSettings::current().decimalSeparator))
        return value;
    if (TryStrToFloatSep(text, value, QLatin1Char('.')))
        return value;
    // A label that is a number with neither separator counts as size 0 and does not refuse the
    // record.
    return 0.0;
}

}  // namespace

int Morvex1RecordSize(int kind)
{
    // An unknown kind gives 0, as it gives an empty name in Morvex1ListFileName; callers must not
    // take 0 for a usable record length.
    switch (kind) {
    case 0: return kDataFileRecordSize;
    case 1: return kSpecListRecordSize;
    case 2: return kGearListRecordSize;
    case 3: return kStatListRecordSize;
    case 4: return kSetsListRecordSize;
    default: return 0;
    }
}

QString Morvex1ListFileName(int kind)
{
    static const char* const names[] = {"DataFile", "SpecList", "GearList", "StatList", "SetsList"};
    return kind >= 0 && kind < 5 ? QString::fromLatin1(names[kind]) : QString();
}

double Real6ToDouble(const unsigned char* b)
{
    // A zero exponent byte means 0, whatever the other five bytes hold.
    if (b[0] == 0)
        return 0.0;
    // Bytes 1 to 5 hold a 39-bit fraction, lowest byte first, with the sign in the top bit of byte
    // 5. A double holds 39 bits exactly, so nothing is lost.
    const double fraction = b[1] + std::ldexp(b[2], 8) + std::ldexp(b[3], 16) + std::ldexp(b[4], 24) +
                            std::ldexp(b[5] & 0x7F, 32);
    // The leading 1 is implied and the exponent is biased by 129. Bytes 82 00 00 00 00 40 (hex)
    // give the fraction 2^38, so 1.5 * 2^1 = 3.
    const double value = std::ldexp(1.0 + std::ldexp(fraction, -39), b[0] - 129);
    return (b[5] & 0x80) ? -value : value;
}

bool IsEmptyCategory(const QString& text)
{
    // The text is compared untrimmed, so a field of blanks is not an empty category.
    return text.isEmpty() || text == QStringLiteral("0") ||
           text.compare(QStringLiteral("NOCAT00"), Qt::CaseInsensitive) == 0;
}

TInfoFileHeader ReadInfoFileHeader(QIODevice& stream, bool& individualData)
{
    const QByteArray bytes = ReadRecordBytes(stream, kInfoHeaderSize);
    RecordReader r(bytes);
    TInfoFileHeader header;
    header.Title = r.Text(60);
    // Read as text and dropped, not skipped: a NUL among its counted characters still refuses the
    // header.
    r.Text(19);
    const QString kind = r.Char();
    header.DataKind = kind.isEmpty() ? QChar() : kind.at(0);
    header.RecordCount = r.Int32();
    const QChar upper = header.DataKind.toUpper();
    // The letters B, C, D and F, in either case, clear the flag. Any other letter, or none, means
    // individual data.
    individualData = !(upper == QLatin1Char('B') || upper == QLatin1Char('C') || upper == QLatin1Char('D') ||
                       upper == QLatin1Char('F'));
    return header;
}

int ReadInfoRecordCount(QIODevice& stream)
{
    bool individual = false;
    // Reads the header from the current position and leaves the stream behind it, so a caller
    // wanting it again has to seek back.
    return ReadInfoFileHeader(stream, individual).RecordCount;
}

TConstantRecord ReadConstantRecord(QIODevice& stream)
{
    const QByteArray bytes = ReadRecordBytes(stream, kConstantSize);
    RecordReader r(bytes);
    TConstantRecord c;
    // Unused fields are passed over by their size. These skips keep the later fields at their
    // offsets, so a change to one shifts everything after it.
    r.Skip(2);
    c.StandardDuration = r.Real6();
    c.GonadalStages = r.Byte();
    c.LengthInCm = r.Byte() == 1;
    r.Skip(5);
    c.TrapSize = r.Int16();
    c.NetFleetSize = r.Real6();
    c.LineSize = r.Int16();
    r.Skip(6 + 2 + 2 + 2 + 6 + 6 + 6);
    const QString gear = r.Char();
    c.GearKind = gear.isEmpty() ? QChar() : gear.at(0);
    r.Skip(1);
    const QString effort = r.Char();
    c.EffortKind = effort.isEmpty() ? QChar() : effort.at(0);
    const QString latin = r.Char();
    c.SpeciesWithoutLatin = latin.isEmpty() ? QChar() : latin.at(0);
    return c;
}

void ReadDataFileRecord(TImportValues& values, QIODevice& stream, bool individualData)
{
    // The whole record is taken before a field is checked, so a record refused below leaves the
    // stream at the start of the next one.
    const QByteArray bytes = ReadRecordBytes(stream, kDataFileRecordSize);
    RecordReader r(bytes);
    r.Skip(4);
    QString species = r.Text(7);
    // The spellings of an empty category become the single "0", which the count rules below
    // compare with.
    if (IsEmptyCategory(species))
        species = QStringLiteral("0");
    const double date = r.Real6();
    const int station = r.Int16();
    const QString gear = r.Char();
    const double relativeEffort = r.Real6();
    const int mesh = r.Byte();
    const int stratum = r.Int16();
    const int settingType = r.Byte();
    const int length = r.Int16();
    const double weight = r.Real6();
    const QString sex = r.Char();
    const int stageByte = r.Byte();
    qint64 freq = r.Int32();
    const int duration = r.Int16();
    int div2 = r.Int16();

    // Individual data with a species counts as 1, whatever is stored, and keeps div2 unchanged.
    // Otherwise a div2 of 100 or more marks a free count: div2 = 103 with freq = 5 becomes div2 =
    // 3 and keeps 5. Below 100 the count may be 0, taken as 1, or 1; with div2 = 3, a freq of 5 is
    // refused.
    if (individualData && species != QStringLiteral("0")) {
        freq = 1;
    } else if (div2 >= 100) {
        div2 -= 100;
    } else if (freq == 0) {
        freq = 1;
    } else if (freq != 1) {
        // A negative count is as invalid as a count above one here.
        throw ERecordImportError(QStringLiteral("Invalid mx1 freq/div2 combination: freq=") +
                                 QString::number(freq) + QStringLiteral(", div2=") + QString::number(div2));
    }
    // Needed for the branch with div2 of 100 or more, which passes the stored count on untested. A
    // count of 0 is accepted there.
    if (freq < 0)
        throw ERecordImportError(QStringLiteral("Invalid mx1 freq/div2 combination: freq=") +
                                 QString::number(freq) + QStringLiteral(", div2=") + QString::number(div2));
    if (freq > 100000000)
        throw ERecordImportError(QStringLiteral("Freq ") + QString::number(freq) +
                                 QStringLiteral(" exceeded ") + QStringLiteral("100000000"));
    // The date itself, never a text of it read back through the locale.
    QDate sampleDate;
    // A bad date is turned into the same exception type as the other refusals, so callers can
    // handle a faulty record in one place.
    try {
        sampleDate = CheckedDateOfValue(DateFromYYYYMMDD(date));
    } catch (const MxException& e) {
        throw ERecordImportError(QString::fromUtf8(e.what()));
    }
    // Values are stored after the last check, so a refused record leaves the list as it was.
    SetValue(values, 1, sampleDate);
    SetValue(values, 2, station);
    SetValue(values, 3, species);
    SetValue(values, 4, gear);
    SetValue(values, 5, mesh);
    SetValue(values, 6, relativeEffort);
    SetValue(values, 7, duration);
    SetValue(values, 8, settingType);
    SetValue(values, 9, static_cast<int>(freq));
    SetValue(values, 10, length);
    SetValue(values, 11, RoundTo(weight, 2));
    SetValue(values, 12, sex);
    // Sex "X" or a stage byte of 99 (0x63) both give stage -1; other bytes are taken as they are.
    SetValue(values, 13, sex == QStringLiteral("X") || stageByte == 0x63 ? -1 : stageByte);
    SetValue(values, 14, stratum);
    SetValue(values, 15, div2);
}

void ReadSpecListRecord(TImportValues& values, QIODevice& stream)
{
    const QByteArray bytes = ReadRecordBytes(stream, kSpecListRecordSize);
    RecordReader r(bytes);
    r.Skip(2);
    SetValue(values, 1, r.Text(7));
    SetValue(values, 2, r.Text(28));
    SetValue(values, 3, r.Text(14));
    // Dropped, but still read through Text() so that the cursor moves 15 bytes and a NUL is
    // refused.
    r.Text(14);
    // A single widened to double shows its binary tail: 0.1 arrives as about 0.1000000015, and
    // rounding to 3 decimals brings back 0.1.
    SetValue(values, 4, RoundTo(r.Single(), 3));
    SetValue(values, 5, RoundTo(r.Single(), 3));
    // These two do not come from the record. Setting them keeps the values of an earlier record
    // from staying in a reused list.
    SetValue(values, 6, 0.0);
    SetValue(values, 7, 0);
}

void ReadGearListRecord(TImportValues& values, QIODevice& stream)
{
    const QByteArray bytes = ReadRecordBytes(stream, kGearListRecordSize);
    RecordReader r(bytes);
    r.Skip(1);
    // The calls follow the order of the bytes, not of the indexes, since each one moves the
    // cursor. They must not be sorted by index.
    SetValue(values, 2, r.Byte());
    SetValue(values, 1, r.Char());
    SetValue(values, 7, r.Real6());
    const QString label = r.Text(5);
    SetValue(values, 4, label);
    // The label is stored as text and also as a number.
    SetValue(values, 5, MeshSize(label));
    SetValue(values, 3, r.Text(14));
    SetValue(values, 6, r.Text(7));
}

void ReadStatListRecord(TImportValues& values, QIODevice& stream)
{
    const QByteArray bytes = ReadRecordBytes(stream, kStatListRecordSize);
    RecordReader r(bytes);
    r.Skip(2);
    SetValue(values, 1, static_cast<int>(r.Int16()));
    SetValue(values, 2, r.Text(28));
    SetValue(values, 3, r.Text(5));
    SetValue(values, 4, static_cast<double>(r.Single()));
    // Index 6 is read before index 5 because the second single precedes the two characters in the
    // record.
    SetValue(values, 6, static_cast<double>(r.Single()));
    SetValue(values, 5, r.Char());
    SetValue(values, 7, r.Char());
}

void ReadSetsListRecord(TImportValues& values, QIODevice& stream)
{
    const QByteArray bytes = ReadRecordBytes(stream, kSetsListRecordSize);
    RecordReader r(bytes);
    r.Skip(1);
    SetValue(values, 1, r.Byte());
    SetValue(values, 2, r.Text(28));
    SetValue(values, 3, r.Text(7));
}

void ReadMorvex1Record(int kind, TImportValues& values, QIODevice& stream, bool individualData)
{
    // The individualData flag matters for kind 0 alone. An unknown kind reads nothing and leaves
    // the stream where it is, so a loop that waits for the end would not advance.
    switch (kind) {
    case 0: ReadDataFileRecord(values, stream, individualData); break;
    case 1: ReadSpecListRecord(values, stream); break;
    case 2: ReadGearListRecord(values, stream); break;
    case 3: ReadStatListRecord(values, stream); break;
    case 4: ReadSetsListRecord(values, stream); break;
    default: break;
    }
}

// --- settings ------------------------------------------------------------------------------------

void ReadMorvex1Settings(AMxProject& project, QIODevice& infoStream, QIODevice& constantStream,
                         bool& individualData)
{
    // Both records are read before the project is touched, so a file that is too short changes no
    // setting.
    const TInfoFileHeader header = ReadInfoFileHeader(infoStream, individualData);
    const TConstantRecord constant = ReadConstantRecord(constantStream);
    project.GetProperties()->SetSubject(header.Title);
    ApplyConstantSettings(project, constant);
}

void ImportConstantSettings(AMxProject& project, QIODevice& stream)
{
    // Takes the constants alone; the project's subject stays as it is.
    ApplyConstantSettings(project, ReadConstantRecord(stream));
}

namespace {

void SetColumnUnit(IMxDBColumn* column, const QString& name)
{
    // Without the column, or without a unit of that name among its units, the column keeps its
    // present unit.
    if (!column)
        return;
    if (TUnit* unit = FindUnit(column->GetUnits(), name))
        column->SetUnit(unit);
}

}  // namespace

void ApplyConstantSettings(AMxProject& project, const TConstantRecord& c)
{
    // Without a database manager or one of the tables, the settings that belong to it are left out
    // and the others still apply.
    AMxDBManager* db = project.GetDBManager();
    auto* data = db ? dynamic_cast<MxDataSourceTable*>(db->GetTable(stData)) : nullptr;
    AMxProjectProperties* properties = project.GetProperties();
    if (data) {
        SetColumnUnit(data->GetPredefinedColumn(dfLength), c.LengthInCm ? QStringLiteral("cm") : QStringLiteral("mm"));
        SetColumnUnit(data->GetPredefinedColumn(dfWeight), QStringLiteral("g"));
    }
    properties->SetGonadalStages(c.GonadalStages);
    // Whole-number division: 5 stages give mature stage 2.
    properties->SetDefaultMatureStage(c.GonadalStages / 2);

    // The effort slot whose standard value becomes the gear size; effort kind D moves it.
    int gearSizeIndex = 1;
    if (data) {
        // Gives the column its caption and returns the expression that refers to it, such as
        // Field('Duration'). Both come from the same text, because the expression names the column
        // by its caption.
        auto rename = [&](int code, const QString& caption) {
            IMxDBColumn* column = data->GetPredefinedColumn(code);
            if (auto* node = dynamic_cast<IVisibleNodeComponent*>(column))
                node->SetCaption(caption);
            return QStringLiteral("Field('") + caption + QStringLiteral("')");
        };
        // Puts 1 in both the expression and the standard value, so nothing from earlier settings
        // stays in the slot.
        auto reset = [&](int index) {
            data->SetEffortExpression(index, QStringLiteral("1"));
            data->SetEffortStdValue(index, 1.0);
        };
        // Capital letters only, unlike the data kind of the info header. An unknown kind leaves
        // captions and expressions unchanged.
        switch (c.EffortKind.unicode()) {
        case 'A':
            data->SetEffortExpression(0, QStringLiteral("1"));
            data->SetEffortExpression(1, rename(dfRelativeEffort, QStringLiteral("Relative effort")));
            data->SetEffortExpression(2, rename(dfDuration, QStringLiteral("Duration")));
            reset(3);
            break;
        case 'B':
            data->SetEffortExpression(0, rename(dfRelativeEffort, QStringLiteral("Absolute effort")));
            data->SetEffortExpression(1, QStringLiteral("Lookup('Gear', 'Gear size')"));
            data->SetEffortExpression(2, rename(dfDuration, QStringLiteral("Duration")));
            reset(3);
            break;
        case 'C':
            data->SetEffortExpression(1, rename(dfRelativeEffort, QStringLiteral("Relative effort")));
            data->SetEffortExpression(0, rename(dfDuration, QStringLiteral("Absolute effort")));
            reset(2);
            reset(3);
            break;
        case 'D':
            data->SetEffortExpression(0, QStringLiteral("1"));
            reset(1);
            data->SetEffortExpression(2, rename(dfDuration, QStringLiteral("Duration")));
            data->SetEffortExpression(3, rename(dfRelativeEffort, QStringLiteral("Catch fraction")));
            // Slot 1 was reset to 1 for this kind, so the gear size goes to slot 3 beside the
            // catch fraction.
            gearSizeIndex = 3;
            break;
        default: break;
        }
    }
    auto* gear = db ? dynamic_cast<MxDBTable*>(db->GetTable(stGear)) : nullptr;
    IMxDBColumn* gearSize = gear ? gear->GetColumnByFieldNo(6) : nullptr;
    if (gearSize) {
        // Clears the old unit before the switch. Only kind F names a new one, so lines and traps
        // end without a unit.
        gearSize->SetUnit(nullptr);
        auto* node = dynamic_cast<IVisibleNodeComponent*>(gearSize);
        double value = 0;
        bool known = true;
        switch (c.GearKind.unicode()) {
        case 'F':
            if (node)
                node->SetCaption(QStringLiteral("Mesh"));
            gearSize->SetUnitName(QStringLiteral("mm"));
            value = c.NetFleetSize;
            break;
        case 'L':
            if (node)
                node->SetCaption(QStringLiteral("Line"));
            value = c.LineSize;
            break;
        case 'T':
            if (node)
                node->SetCaption(QStringLiteral("Trap"));
            value = c.TrapSize;
            break;
        // An unknown gear kind has no size to offer, so the standard value is not overwritten with
        // the initial 0.
        default: known = false; break;
        }
        if (known && data)
            data->SetEffortStdValue(gearSizeIndex, value);
    }
    // Runs for each effort and gear kind, as it stands outside both switches and needs the Data
    // table alone.
    if (data)
        data->SetEffortStdValue(2, c.StandardDuration);
}
