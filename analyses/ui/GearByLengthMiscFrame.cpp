/*
 * Lets the user pick or clear the selectivity file of a length analysis, holding the choice in the
 * page until the dialog is confirmed. Choosing and disconnecting both end in Connect, which reads
 * the path into the page's own copy and refreshes the two fields from it. The path field is also
 * the state: Apply hands over its text, so nothing but Connect should write to it.
 */
#include "analyses/ui/GearByLengthMiscFrame.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "analyses/ISelProbFile.h"
#include "analyses/ui/PageHelpPanel.h"
#include "core/base/Guard.h"
#include "core/base/MessageService.h"
#include "core/files/FileDialog.h"
#include "core/text/Vocabulary.h"
#include "core/ui/PropertyDialog.h"
#include "core/ui/WidgetHelpers.h"

namespace {
constexpr int kSelectivityPageHelp = 8200;
}  // namespace

TfrmGearByLengthMisc::TfrmGearByLengthMisc(QWidget* parent, MxCatchAnalysis& analysis, ISelProbFile& file)
    : QWidget(parent), m_analysis(analysis), m_file(file)
{
    setObjectName(QStringLiteral("frmGearByLengthMisc"));
    SetFrameHelpContext(this, kSelectivityPageHelp);
    setToolTip(QStringLiteral(
        "Connect or disconnect a selectivity file (output from Estimate Gear Selectivity). Numbers by "
        "length groups will then be corrected for gear selectivity. Only files with matching Species "
        "and length intervals as used in the analysis should be connected."));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Selectivity file connected:"), this), 0, 0, 1, 3);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("edPath"));
    // Read-only because Apply stores this text as it stands; a typed path would skip both the name
    // question and the reading that fills the content line.
    SetEditReadOnly(m_path, true);
    grid->addWidget(m_path, 1, 0);
    m_open = new QPushButton(QString::fromUtf8("\u00B7\u00B7\u00B7"), this);
    m_open->setObjectName(QStringLiteral("btnOpen"));
    m_open->setFixedWidth(m_open->fontMetrics().horizontalAdvance(QStringLiteral("MMMM")));
    grid->addWidget(m_open, 1, 1);
    m_disconnect = new QPushButton(QStringLiteral("Disconnect"), this);
    m_disconnect->setObjectName(QStringLiteral("btnDisconnect"));
    grid->addWidget(m_disconnect, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Content:"), this), 2, 0, 1, 3);
    m_content = new QLineEdit(this);
    m_content->setObjectName(QStringLiteral("edContent"));
    SetEditReadOnly(m_content, true);
    grid->addWidget(m_content, 3, 0, 1, 3);
    layout->addLayout(grid);

    AddPageHelpPanel(this, layout, QStringLiteral(
        "NB: Correction for gear selectivity probabilities requires a saved selectivity file created "
        "by the gear selectvity tool. Make sure that the species, length intervals and lenght ranges "
        "are matching. Correction will only take place on the first variable (should be numbers or "
        "frequencies) found on the Z-dimension (pages) of the analysis table."));

    connect(m_open, &QPushButton::clicked, this, [this] { Guarded([this] { ChooseFile(); }); });
    connect(m_disconnect, &QPushButton::clicked, this, [this] { Guarded([this] { Disconnect(); }); });

    // Comes last because Connect writes to both fields, which must exist by then. Starting from
    // the stored path means that confirming an untouched page stores that path again.
    Connect(m_file.GetSelectivityFile());
}

// The file is read before either field is set, so the content line belongs to the path shown, and
// a read that raises leaves both fields as they were.
void TfrmGearByLengthMisc::Connect(const QString& path)
{
    m_shown.ReadSelectivityFile(path);
    m_path->setText(path);
    m_content->setText(m_shown.ContentText());
}

void TfrmGearByLengthMisc::ChooseFile()
{
    const QString expected = ExpectedSelectivityFileName(m_analysis);
    QString fileName = expected;
    if (!ExecuteFileDialog(fileName, QStringLiteral("Connect to length probability file"),
                           LengthProbabilityFileFilter(), QStringLiteral("sel"), true))
        return;
    // Only the name is compared, not the folder: with "a.sel" expected, "/data/a.sel" connects at
    // once while "/data/b.sel" asks first. Any answer but Yes returns before Connect, which keeps
    // the current connection.
    if (QFileInfo(fileName).fileName() != expected &&
        AskQuestion(MsgKind::Warning,
                    QStringLiteral("The chosen selectivity file doesnt match on either Species, length "
                                   "interval or length unit. Continue?"),
                    MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    Connect(fileName);
}

void TfrmGearByLengthMisc::Disconnect()
{
    Connect(QString());
}

void TfrmGearByLengthMisc::Apply()
{
    m_file.SetSelectivityFile(m_path->text());
}
