/*
 * Lets the user edit the two ends of an integer interval in a pair of labelled edits. The
 * constructor loads the edits from a TInterval it is given by pointer, and typed numbers stay in
 * the edits until Apply writes them back to that same object. An open end shows a word instead of
 * a number and is read-only. The interval must therefore stay alive as long as Apply or Update may
 * be called.
 */
#include "core/ui/IntervalFrame.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/base/Error.h"
#include "core/ui/WidgetHelpers.h"

namespace {

// An edit that stands for an open end: read-only with its word, else the
// number.
void ShowIntervalEnd(QLineEdit* edit, bool open, const QString& word, int value)
{
    SetEditReadOnly(edit, open);
    edit->setText(open ? word : QString::number(value));
}

int IntervalEditValue(const QLineEdit* edit)
{
    // Blanks around the number are accepted, so " 12 " gives 12; empty text or a number beyond the
    // int range throws.
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'") + edit->text() +
                            QStringLiteral("' is not a valid integer value"));
    return value;
}

}  // namespace

TfrmInterval::TfrmInterval(QWidget* parent, TInterval* interval)
    : QWidget(parent), m_interval(interval)
{
    setObjectName(QStringLiteral("frmInterval"));
    const QString name = interval ? interval->Name : QString();
    const QString from = name.isEmpty() ? QStringLiteral("&From:")
                                        : QStringLiteral("&From ") + name + QLatin1Char(':');
    const QString to = name.isEmpty() ? QStringLiteral("&To:")
                                      : QStringLiteral("&To ") + name + QLatin1Char(':');
    m_fromLabel = new QLabel(from, this);
    m_toLabel = new QLabel(to, this);
    m_from = new QLineEdit(this);
    m_from->setObjectName(QStringLiteral("ebFrom"));
    m_to = new QLineEdit(this);
    m_to->setObjectName(QStringLiteral("ebTo"));
    // The buddy makes the label's & shortcut move the focus to its edit.
    m_fromLabel->setBuddy(m_from);
    m_toLabel->setBuddy(m_to);
    // The labels over the edits, side by side: 185 × 40 with edits 89 × 21,
    // or what the platform's font needs when that is more.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(7);
    grid->setVerticalSpacing(1);
    grid->addWidget(m_fromLabel, 0, 0);
    grid->addWidget(m_toLabel, 0, 1);
    grid->addWidget(m_from, 1, 0);
    grid->addWidget(m_to, 1, 1);
    for (QLineEdit* edit : {m_from, m_to})
        edit->setMinimumSize(89, 21);
    // Takes the larger value per dimension: a hint of 200 × 38 gives 200 × 40.
    setFixedSize(QSize(185, 40).expandedTo(minimumSizeHint()));
    FilterIntegerKey(m_from);
    FilterIntegerKey(m_to);
    if (interval) {
        ShowIntervalEnd(m_from, interval->FromIsStart(), QStringLiteral("Start"), interval->From);
        ShowIntervalEnd(m_to, interval->ToIsEnd(), QStringLiteral("End"), interval->To);
    }
}

void TfrmInterval::Apply()
{
    if (!m_interval)
        return;
    // Both are read before either is stored: a bad text changes nothing.
    const int from = m_interval->FromIsStart() ? m_interval->From : IntervalEditValue(m_from);
    // An open end keeps its stored number, since the word in its edit would fail the conversion.
    const int to = m_interval->ToIsEnd() ? m_interval->To : IntervalEditValue(m_to);
    m_interval->From = from;
    m_interval->To = to;
}

void TfrmInterval::Update()
{
    update();
    // Replaces typed text that was not yet applied.
    if (m_interval && !m_interval->FromIsStart())
        m_from->setText(QString::number(m_interval->From));
}
