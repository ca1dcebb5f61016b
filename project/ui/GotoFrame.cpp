/*
 * Moves a table's current record to the number in an edit, whether typed or stepped with keys. The
 * key filter only rewrites the edit's text; the page's textChanged handler moves the record, so
 * typing and stepping share one path. An edit that has just the filter installed gets the stepping
 * without the move.
 */
#include "project/ui/GotoFrame.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "core/base/Guard.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/text/StrUtils.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"
#include "project/DBTable.h"
#include "project/DataEntryRules.h"

namespace {

constexpr int kGotoHelpContext = 5000;

class RecordNumberKeys : public QObject
{
public:
    RecordNumberKeys(QLineEdit* edit, MxDBTable& table) : QObject(edit), m_edit(edit), m_table(table) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_edit || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        KIVBinaryDataSet* dataset = m_table.GetDataset();
        // Without an active data set there is no record count to keep the number within, so the
        // key goes on to the edit.
        if (!dataset || !dataset->Active())
            return false;
        const std::optional<int> target =
            RecordNumberForKey(key->key(), key->modifiers() & Qt::ControlModifier,
                               StrToIntOrZero(m_edit->text()), dataset->GetBufferCount(),
                               static_cast<int>(dataset->RecordCount()));
        if (!target)
            return false;
        m_edit->setText(QString::number(*target));
        return true;
    }

private:
    QLineEdit* m_edit;
    MxDBTable& m_table;
};

}  // namespace

void InstallRecordNumberKeys(QLineEdit* edit, MxDBTable& table)
{
    FilterIntegerKey(edit);
    // The edit is the filter's parent and deletes it; the table is held by reference and must
    // outlive the edit.
    edit->installEventFilter(new RecordNumberKeys(edit, table));
}

TfrmGoto::TfrmGoto(QWidget* parent, MxDBTable& table) : QWidget(parent), m_table(table)
{
    setObjectName(QStringLiteral("frmGoto"));
    SetFrameHelpContext(this, kGotoHelpContext);
    auto* layout = new QHBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Reord no:"), this);
    m_recNo = new QLineEdit(this);
    m_recNo->setObjectName(QStringLiteral("ebRecNo"));
    label->setBuddy(m_recNo);
    layout->addWidget(label);
    layout->addWidget(m_recNo);
    layout->addStretch();
    layout->setAlignment(Qt::AlignTop);
    m_recNo->setText(QString::number(table.GetDataset()->RecNo()));
    InstallRecordNumberKeys(m_recNo, table);
    // Connected after the edit got the current number, so opening the page moves nothing.
    connect(m_recNo, &QLineEdit::textChanged, this, [this](const QString& text) {
        Guarded([&] { m_table.GetDataset()->SetRecNo(StrToIntOrZero(text)); });
    });
    setFocusProxy(m_recNo);
    // Put off to the event loop, as the page is not shown yet; with the edit as context the call
    // is dropped if the edit goes first.
    QTimer::singleShot(0, m_recNo, [edit = m_recNo] { edit->setFocus(); });
}

void ShowGotoRecord(MxDBTable& table)
{
    ShowProperties(&table, false, new TfrmGoto(nullptr, table), QStringLiteral("Goto record"), false, true);
}
