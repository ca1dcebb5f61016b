#include "queries/WalkUi.h"

#include <QCoreApplication>

#include "core/base/BusyCursor.h"
#include "core/base/StatusDisplay.h"
#include "core/base/ProcessHooks.h"

namespace {

WalkUiFactory& InstalledWalkUiFactory()
{
    static ProcessHook<WalkUiFactory> factory;
    return *factory;
}

}  // namespace

void SetWalkUiFactory(WalkUiFactory factory)
{
    InstalledWalkUiFactory() = std::move(factory);
}

std::unique_ptr<IWalkUi> CreateWalkUi(IStatusDisplay* status)
{
    if (const WalkUiFactory& factory = InstalledWalkUiFactory())
        return factory(status);
    return std::make_unique<TPlainWalkUi>(status);
}

struct TPlainWalkUi::Cursor
{
    BusyCursor busy;
};

TPlainWalkUi::TPlainWalkUi(IStatusDisplay* status) : m_status(status) {}

TPlainWalkUi::~TPlainWalkUi() = default;

void TPlainWalkUi::BeginWalk(bool silent, std::function<void()> cancel)
{
    Q_UNUSED(silent);
    Q_UNUSED(cancel);
    m_cursor = std::make_unique<Cursor>();
    m_lastStatus.invalidate();
    m_lastEvents.invalidate();
}

namespace {

constexpr qint64 kStatusIntervalMs = 50;
// The pending events (a Cancel click, the status bar's painting) are
// handled at most about 100 times a second: a walk asks every 100 records,
// and handling them each time cost a third of a small survey's run, while
// a click waits no more than a hundredth of a second either way.
constexpr qint64 kEventsIntervalMs = 10;

}  // namespace

bool TPlainWalkUi::StatusTextDue(const QString& text)
{
    if (text.isEmpty()) {
        m_lastStatus.invalidate();
        return true;
    }
    if (m_lastStatus.isValid() && !m_lastStatus.hasExpired(kStatusIntervalMs))
        return false;
    m_lastStatus.start();
    return true;
}

void TPlainWalkUi::ShowStatus(const QString& text)
{
    if (m_status && StatusTextDue(text))
        m_status->SetStatusText(text);
}

void TPlainWalkUi::ProcessEvents()
{
    if (m_lastEvents.isValid() && !m_lastEvents.hasExpired(kEventsIntervalMs))
        return;
    m_lastEvents.start();
    if (m_status)
        m_status->ProcessEvents();
    else
        QCoreApplication::processEvents();
}

void TPlainWalkUi::EndWalk()
{
    if (!m_cursor)
        return;
    if (m_status)
        m_status->SetStatusText(QString());
    m_cursor.reset();
}
