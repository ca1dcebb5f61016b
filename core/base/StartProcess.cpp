/*
 * Resolves the name first and then hands it to the installed hook or, without one, to QProcess, so
 * that a hook sees the same path that would be started.
 */
#include "core/base/StartProcess.h"
#include "core/base/ProcessHooks.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

StartProcessFn& hook()
{
    static ProcessHook<StartProcessFn> fn;
    return *fn;
}

}  // namespace

QString ResolveProgram(const QString& program)
{
    QString base = program;
    // Only the copy is cut: "Pavrel.EXE" loses 4 characters and matches "pavrel", while
    // "other.exe" matches neither sibling and is returned with its ending.
    if (base.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        base.chop(4);
    for (const char* sibling : {"pavrel", "trabex"}) {
        if (base.compare(QLatin1String(sibling), Qt::CaseInsensitive) == 0)
            return QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                   QLatin1String(sibling);
    }
    return program;
}

void StartProcess(const QString& program, const QStringList& arguments)
{
    const QString resolved = ResolveProgram(program);
    if (hook()) {
        hook()(resolved, arguments);
        return;
    }
    QProcess::startDetached(resolved, arguments);
}

void SetStartProcessHook(StartProcessFn fn)
{
    hook() = std::move(fn);
}
