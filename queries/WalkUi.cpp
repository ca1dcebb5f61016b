#include "queries/WalkUi.h"

#include <QCoreApplication>

#include "core/base/BusyCursor.h"
#include "project/ProjectParent.h"

namespace {

WalkUiFactory& InstalledWalkUiFactory()
{
    static WalkUiFactory factory;
    return factory;
}

}  // namespace

void SetWalkUiFactory(WalkUiFactory factory)
{
    InstalledWalkUiFactory() = std::move(factory);
}

std::unique_ptr<IWalkUi> CreateWalkUi(IProjectParent* parent)
{
    if (const WalkUiFactory& factory = InstalledWalkUiFactory())
        return factory(parent);
    return std::make_unique<TPlainWalkUi>(parent);
}

struct TPlainWalkUi::Cursor
{
    BusyCursor busy;
};

TPlainWalkUi::TPlainWalkUi(IProjectParent* parent) : m_parent(parent) {}

TPlainWalkUi::~TPlainWalkUi() = default;

void TPlainWalkUi::BeginWalk(bool silent, std::function<void()> cancel)
{
    Q_UNUSED(silent);
    Q_UNUSED(cancel);
    m_cursor = std::make_unique<Cursor>();
}

void TPlainWalkUi::ShowStatus(const QString& text)
{
    if (m_parent)
        m_parent->SetStatusText(text);
}

void TPlainWalkUi::ProcessEvents()
{
    QCoreApplication::processEvents();
}

void TPlainWalkUi::EndWalk()
{
    if (!m_cursor)
        return;
    if (m_parent)
        m_parent->SetStatusText(QString());
    m_cursor.reset();
}
