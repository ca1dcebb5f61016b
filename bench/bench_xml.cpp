// Reading and writing project documents.  Each figure must grow in step
// with the size of the input (time per item flat across the range): one
// element with many attributes, text split into many pieces, a deeply
// nested tree written out.  The project-sized document gives the pace of a
// project open.
#include <benchmark/benchmark.h>

#include "core/files/Xml.h"

namespace {

QByteArray manyAttributes(int count)
{
    QByteArray data = "<a";
    for (int i = 0; i < count; ++i)
        data += " n" + QByteArray::number(i) + "=\"v\"";
    return data + "/>";
}

QByteArray textInPieces(int count)
{
    QByteArray data = "<a>";
    for (int i = 0; i < count; ++i)
        data += "text<!---->";
    return data + "</a>";
}

XmlDocument nested(int depth)
{
    XmlDocument doc(QStringLiteral("Kept"));
    XmlElement* e = doc.root();
    for (int i = 1; i < depth; ++i)
        e = &e->appendChild(QStringLiteral("Kept"));
    return doc;
}

// Tables of columns, the bulk of a project file.
QByteArray projectSized(int tables)
{
    XmlDocument doc(QStringLiteral("Morvex"));
    XmlElement& project = doc.root()->appendChild(QStringLiteral("Project"));
    for (int t = 0; t < tables; ++t) {
        XmlElement& table = project.appendChild(QStringLiteral("Table"));
        table.setAttribute(QStringLiteral("Nam"), QStringLiteral("Table %1").arg(t));
        for (int c = 0; c < 40; ++c) {
            XmlElement& column = table.appendChild(QStringLiteral("Column"));
            for (const char* name : {"Nam", "kfl", "ali", "una", "con", "exp", "rel", "dev", "Dec"})
                column.setAttribute(QLatin1String(name), QStringLiteral("value %1 & <%2>").arg(c).arg(t));
            column.appendChild(QStringLiteral("colfon")).setAttribute(QStringLiteral("Name"), QStringLiteral("Arial"));
        }
    }
    return doc.toByteArray();
}

// Runs the work once an iteration; the rate is per element of the input.
template <typename Work>
void perItem(benchmark::State& state, Work work)
{
    for (auto _ : state)
        work();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

static void BM_XmlParseManyAttributes(benchmark::State& state)
{
    const QByteArray data = manyAttributes(static_cast<int>(state.range(0)));
    perItem(state, [&] { benchmark::DoNotOptimize(XmlDocument::parse(data)); });
}
BENCHMARK(BM_XmlParseManyAttributes)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000);

static void BM_XmlParseTextInPieces(benchmark::State& state)
{
    const QByteArray data = textInPieces(static_cast<int>(state.range(0)));
    perItem(state, [&] { benchmark::DoNotOptimize(XmlDocument::parse(data)); });
}
BENCHMARK(BM_XmlParseTextInPieces)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000);

static void BM_XmlWriteDeepTree(benchmark::State& state)
{
    const XmlDocument doc = nested(static_cast<int>(state.range(0)));
    perItem(state, [&] { benchmark::DoNotOptimize(doc.toByteArray()); });
}
BENCHMARK(BM_XmlWriteDeepTree)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000);

static void BM_XmlCopyAndFreeDeepTree(benchmark::State& state)
{
    const XmlDocument doc = nested(static_cast<int>(state.range(0)));
    perItem(state, [&] { benchmark::DoNotOptimize(doc.root()->clone()); });
}
BENCHMARK(BM_XmlCopyAndFreeDeepTree)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000);

static void BM_XmlParseProjectSized(benchmark::State& state)
{
    const QByteArray data = projectSized(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(XmlDocument::parse(data));
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_XmlParseProjectSized)->Arg(20);

BENCHMARK_MAIN();
