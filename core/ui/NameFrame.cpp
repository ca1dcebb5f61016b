#include "core/ui/NameFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/base/Error.h"
#include "core/base/MessageService.h"
#include "core/ui/KIVMemo.h"
#include "core/ui/PropertyDialog.h"

namespace {

// The lines of a memo's text: none for an empty text, and a final line
// break starts no further line.
QStringList NameFrameMemoLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

TfrmName::TfrmName(QWidget* parent, IVisibleNodeComponent* node) : QWidget(parent), m_node(node)
{
    setObjectName(QStringLiteral("frmName"));
    setMinimumSize(320, 138);
    SetFrameHelpContext(this, kHelpContext);

    auto* layout = new QVBoxLayout(this);
    auto* captionLabel = new QLabel(QStringLiteral("C&aption:"), this);
    m_caption = new QLineEdit(this);
    m_caption->setObjectName(QStringLiteral("ebCaption"));
    m_caption->setToolTip(QStringLiteral("Edit to give new user defined name of the object"));
    captionLabel->setBuddy(m_caption);
    auto* commentsLabel = new QLabel(QStringLiteral("Com&ments:"), this);
    commentsLabel->setToolTip(QStringLiteral("Enter any comments with the object"));
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlComments"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_comments = new KIVMemo(panel);
    m_comments->setObjectName(QStringLiteral("memComments"));
    m_comments->setToolTip(QStringLiteral("Enter any comments with the object"));
    panelLayout->addWidget(m_comments);
    commentsLabel->setBuddy(m_comments);
    layout->addWidget(captionLabel);
    layout->addWidget(m_caption);
    layout->addWidget(commentsLabel);
    layout->addWidget(panel, 1);

    if (node) {
        m_oldCaption = node->GetCaption();
        m_caption->setText(m_oldCaption);
        m_comments->setPlainText(node->GetComments().join(QLatin1Char('\n')));
    }
}

namespace {

QString CaptionExistsText(const QString& caption)
{
    return QStringLiteral("The caption '") + caption + QStringLiteral("' already exists!");
}

}  // namespace

// Blanks at either end of a caption cannot be seen in the tree: the
// caption is taken without them, so that "Selection 1 " is the caption of
// the sibling "Selection 1" and asks the same question.
QString TfrmName::TypedCaption() const
{
    return m_caption->text().trimmed();
}

void TfrmName::Check()
{
    IVisibleNodeComponent* node = m_node.get();
    const QString text = TypedCaption();
    if (!node || text.compare(m_oldCaption, Qt::CaseInsensitive) == 0)
        return;
    if (text.isEmpty())
        throw EControlError(QStringLiteral("The caption must not be empty."));
    if (!node->IsCaptionValid(text) && node->CaptionMustBeUnique())
        throw EControlError(CaptionExistsText(text));
}

void TfrmName::Apply()
{
    IVisibleNodeComponent* node = m_node.get();
    if (!node)
        return;
    Check();
    const QString text = TypedCaption();
    if (text.compare(m_oldCaption, Qt::CaseInsensitive) != 0) {
        const QString exists = CaptionExistsText(text);
        if (node->IsCaptionValid(text)) {
            node->SetCaption(text);
        } else if (AskQuestion(MsgKind::Warning, exists + QStringLiteral("\r\nContinue?"),
                               MsgButtons::YesNo) == MsgAnswer::Yes) {
            node->SetCaption(text);
        }
        // A second OK (after a later page refused) compares with what is
        // set now, not with the node's own caption as a sibling's.
        m_oldCaption = node->GetCaption();
    }
    if (IVisibleNodeOwner* owner = node->GetNodeOwner())
        owner->NodeChanged(node);
    node->GetComments() = KIVStringList(NameFrameMemoLines(m_comments->toPlainText()));
}
