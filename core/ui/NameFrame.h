#pragma once

#include <QWidget>

#include "core/nodes/VisibleNode.h"

class KIVMemo;
class QLineEdit;

// The General page of every node: its caption and comments.
class TfrmName : public QWidget, public IFrame
{
    Q_OBJECT
public:
    TfrmName(QWidget* parent, IVisibleNodeComponent* node);

    // A caption changed other than in letter case is set when valid.  An
    // empty caption is refused; an invalid one is refused for nodes whose
    // caption must be unique and otherwise set only when the user answers
    // the question Yes.  Then the tree is told and the comments are stored
    // (also after No).  Check refuses what Apply refuses, storing nothing.
    void Check() override;
    void Apply() override;

    QLineEdit* CaptionEdit() const { return m_caption; }
    KIVMemo* CommentsMemo() const { return m_comments; }

    static constexpr int kHelpContext = 4080;

private:
    QString TypedCaption() const;

    NodeRef m_node;
    QString m_oldCaption;
    QLineEdit* m_caption = nullptr;
    KIVMemo* m_comments = nullptr;
};
