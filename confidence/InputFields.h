#pragma once

#include <QString>

namespace pavrel {

// The keys an input field reacts to; any other key is typed as usual.
enum class FieldKey { Enter, Escape, Up, Down, Other };

// Reading one field's text.  A text longer than maxLength, or one that is
// no number of the kind, fails (the caller beeps and cancels the key).  An
// empty text keeps the value.  Echo is the text the field shows afterwards.
struct FieldRead
{
    bool Ok = true;
    QString Echo;
};
FieldRead ReadIntField(const QString& text, int maxLength, int& value);
// Whole numbers within 0..254.
FieldRead ReadByteField(const QString& text, int maxLength, int& value);
// A single-precision real, echoed with decimals decimals.
FieldRead ReadRealField(const QString& text, int maxLength, int decimals, float& value);

// Where a checked key moves: the new field (0-based) and whether the pass
// went past the last field (OK or Run takes the focus then).  A move past
// either end that is refused beeps.  After a failed check nothing moves.
struct FieldMove
{
    int Field = 0;
    bool Finished = false;
    bool Beep = false;
};
FieldMove NavigateFields(FieldKey key, int field, int count, bool lastCheckOk);

// The text of a number as the user types it: '.' or ',' as decimal point.
bool ParseUserNumber(const QString& text, double& value);

}  // namespace pavrel
