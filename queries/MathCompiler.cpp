#include "queries/MathCompiler.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QScopeGuard>

#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"

namespace {

const QString kUnevenParentheses = QStringLiteral("Uneven # of paranthesis brackets");
const QString kUnterminatedString =
    QStringLiteral("Unterminated string. \r\n' or '\"' is missing");
const QString kNotASet = QStringLiteral("Operator in only applicable to set constructor [].");
const QString kNestedTooDeeply = QStringLiteral("Expression nested too deeply");
const QString kTooComplex = QStringLiteral("Expression too complex");

// Blanks and control characters, as trimmed at both ends of every piece.
bool isTrimmed(char16_t c)
{
    return c <= u' ';
}

bool isNumberChar(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E';
}

bool isSign(char16_t c)
{
    return c == u'+' || c == u'-';
}

bool isExponentMark(char16_t c)
{
    return c == u'e' || c == u'E';
}

// Restores a value when the scope ends.
template <typename T>
class Restore
{
public:
    explicit Restore(T& target) : m_target(target), m_saved(target) {}
    ~Restore() { m_target = m_saved; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& m_target;
    T m_saved;
};

// The operator texts (codes 0 to 17) and the comma that splits lists,
// with the codes each character can begin.
struct SplitTexts
{
    static constexpr int kComma = OperatorCount;
    std::vector<std::u16string> texts;
    std::vector<std::vector<int>> byFirst = std::vector<std::vector<int>>(128);

    static const SplitTexts& Get()
    {
        static const SplitTexts splitTexts = [] {
            SplitTexts t;
            for (int code = 0; code <= kComma; ++code) {
                const QString op = code == kComma ? QStringLiteral(",") : OperatorText(code);
                t.texts.emplace_back(reinterpret_cast<const char16_t*>(op.constData()),
                                     static_cast<size_t>(op.size()));
                t.byFirst[op[0].unicode()].push_back(code);
            }
            return t;
        }();
        return splitTexts;
    }
};

}  // namespace

// A text the compiler reads, and what lets every step of Parse answer
// without scanning its piece: the splitting rules look at the whole piece
// (the lowest operator anywhere at a balanced place), so scanning it at
// every level costs the text's length times its nesting.  Here each
// question takes a look-up: the balance before every position, the
// partner of every "(", the places of every operator text and comma
// sorted by operator and balance, and how far a number's characters run.
// Pieces are views into the text (QString::fromRawData); the nodes keep
// the text itself (a shared buffer) instead of copies of their pieces.
class TMathCompiler::Source
{
public:
    // The balance of the text before a position: parenthesis and bracket
    // depth, and the parities of the two quote marks (bit 0 apostrophes,
    // bit 1 double quotes).  A place is balanced for a piece when its
    // state equals the state at the piece's start.
    struct State
    {
        qsizetype parens = 0;
        qsizetype brackets = 0;
        int quotes = 0;
        friend auto operator<=>(const State&, const State&) = default;
    };

    explicit Source(const QString& text)
        : m_text(std::make_shared<const QString>(OwnedText(text))),
          m_data(reinterpret_cast<const char16_t*>(m_text->constData())),
          m_size(m_text->size())
    {
        const auto n = static_cast<size_t>(m_size);
        m_states.resize(n + 1);
        m_partner.assign(n, -1);
        m_numberRunEnd.assign(n + 1, m_size);
        m_dots.assign(n + 1, 0);
        m_exponents.assign(n + 1, 0);
        std::vector<qsizetype> open;
        State state;
        for (qsizetype i = 0; i < m_size; ++i) {
            const auto at = static_cast<size_t>(i);
            m_states[at] = state;
            const char16_t c = m_data[i];
            switch (c) {
            case u'(':
                ++state.parens;
                open.push_back(i);
                break;
            case u')':
                --state.parens;
                if (!open.empty()) {
                    m_partner[static_cast<size_t>(open.back())] = i;
                    open.pop_back();
                }
                break;
            case u'[': ++state.brackets; break;
            case u']': --state.brackets; break;
            case u'\'': state.quotes ^= 1; break;
            case u'"': state.quotes ^= 2; break;
            default: break;
            }
            m_dots[at + 1] = m_dots[at] + (c == u'.' ? 1 : 0);
            m_exponents[at + 1] = m_exponents[at] + (isExponentMark(c) ? 1 : 0);
            addSplitsAt(i);
        }
        m_states[n] = state;
        for (qsizetype i = m_size - 1; i >= 0; --i) {
            const char16_t c = m_data[i];
            const bool number = isNumberChar(c) || (isSign(c) && i > 0 && isExponentMark(m_data[i - 1]));
            m_numberRunEnd[static_cast<size_t>(i)] = number ? m_numberRunEnd[static_cast<size_t>(i) + 1] : i;
        }
        std::sort(m_splits.begin(), m_splits.end());
    }

    const std::shared_ptr<const QString>& Text() const { return m_text; }
    qsizetype Size() const { return m_size; }
    char16_t At(qsizetype i) const { return m_data[i]; }

    // Where Piece begins in this text; -1 when it is no view into it.
    qsizetype OffsetOf(const QString& piece) const
    {
        const auto p = reinterpret_cast<std::uintptr_t>(piece.constData());
        const auto base = reinterpret_cast<std::uintptr_t>(m_data);
        if (p < base || p > base + sizeof(char16_t) * static_cast<std::uintptr_t>(m_size))
            return -1;
        const auto offset = static_cast<qsizetype>((p - base) / sizeof(char16_t));
        return piece.size() <= m_size - offset ? offset : -1;
    }
    QString Slice(qsizetype begin, qsizetype end) const
    {
        return QString::fromRawData(m_text->constData() + begin, end - begin);
    }

    qsizetype Partner(qsizetype open) const { return m_partner[static_cast<size_t>(open)]; }

    // Whether [begin, end) holds nothing but what a number may hold: a
    // sign first, digits, one '.', one exponent mark followed by a sign
    // at most; everything the conversion reads has this form.
    bool MayBeNumber(qsizetype begin, qsizetype end) const
    {
        if (begin >= end)
            return false;
        const char16_t first = m_data[begin];
        return (isNumberChar(first) || isSign(first)) &&
               m_numberRunEnd[static_cast<size_t>(begin) + 1] >= end &&
               m_dots[static_cast<size_t>(end)] - m_dots[static_cast<size_t>(begin)] <= 1 &&
               m_exponents[static_cast<size_t>(end)] - m_exponents[static_cast<size_t>(begin)] <= 1;
    }

    // The operator that splits [begin, end): the lowest code that occurs
    // at a balanced place, at its rightmost such place; code -1 when none
    // does.  Letters compare ignoring case.
    std::pair<int, qsizetype> FindSplit(qsizetype begin, qsizetype end) const
    {
        const State& start = m_states[static_cast<size_t>(begin)];
        const SplitTexts& texts = SplitTexts::Get();
        for (int code = 0; code < OperatorCount; ++code) {
            const auto length = static_cast<qsizetype>(texts.texts[static_cast<size_t>(code)].size());
            const qsizetype last = end - length;
            if (last < begin)
                continue;
            const Split key{code, start, last};
            auto it = std::upper_bound(m_splits.begin(), m_splits.end(), key);
            if (it == m_splits.begin())
                continue;
            --it;
            if (it->code == code && it->state == start && it->at >= begin)
                return {code, it->at};
        }
        return {-1, -1};
    }

    // The commas of [begin, end) before which the piece is balanced, in
    // order: where a list splits into its items.
    template <typename Visit>
    void ForEachBalancedComma(qsizetype begin, qsizetype end, Visit visit) const
    {
        const State& start = m_states[static_cast<size_t>(begin)];
        const Split key{SplitTexts::kComma, start, begin};
        for (auto it = std::lower_bound(m_splits.begin(), m_splits.end(), key);
             it != m_splits.end() && it->code == SplitTexts::kComma && it->state == start && it->at < end;
             ++it) {
            if (!visit(it->at))
                return;
        }
    }

private:
    struct Split
    {
        int code;
        State state;
        qsizetype at;
        friend auto operator<=>(const Split&, const Split&) = default;
    };

    // Notes every operator text and comma that begins at position i.
    void addSplitsAt(qsizetype i)
    {
        const char16_t first = m_data[i];
        if (first >= 128)
            return;
        const SplitTexts& texts = SplitTexts::Get();
        for (int code : texts.byFirst[first]) {
            const std::u16string& op = texts.texts[static_cast<size_t>(code)];
            const auto length = static_cast<qsizetype>(op.size());
            if (i + length > m_size)
                continue;
            qsizetype k = 1;
            while (k < length) {
                char16_t c = m_data[i + k];
                if (c >= u'A' && c <= u'Z')
                    c = static_cast<char16_t>(c + (u'a' - u'A'));
                else if (c >= 128)
                    c = QChar(c).toCaseFolded().unicode();
                if (c != op[static_cast<size_t>(k)])
                    break;
                ++k;
            }
            if (k == length)
                m_splits.push_back({code, m_states[static_cast<size_t>(i)], i});
        }
    }

    std::shared_ptr<const QString> m_text;
    const char16_t* m_data;
    qsizetype m_size;
    std::vector<State> m_states;
    std::vector<qsizetype> m_partner;
    std::vector<qsizetype> m_numberRunEnd;
    std::vector<qsizetype> m_dots;
    std::vector<qsizetype> m_exponents;
    std::vector<Split> m_splits;
};

// The source a piece lies in, for the duration of one step: the text being
// compiled, or, for a text that lies in none (a library body, the "0" of
// a missing left operand), one made for it here.
class TMathCompiler::SourceScope
{
public:
    SourceScope(TMathCompiler& compiler, const QString& text) : m_compiler(compiler)
    {
        for (auto it = compiler.m_sources.rbegin(); it != compiler.m_sources.rend(); ++it) {
            const qsizetype offset = (*it)->OffsetOf(text);
            if (offset >= 0) {
                m_source = *it;
                m_begin = offset;
                m_end = offset + text.size();
                return;
            }
        }
        m_own = std::make_unique<Source>(text);
        compiler.m_charsVisited += text.size();
        m_source = m_own.get();
        m_end = m_own->Size();
        compiler.m_sources.push_back(m_source);
    }
    ~SourceScope()
    {
        if (m_own)
            m_compiler.m_sources.pop_back();
    }
    SourceScope(const SourceScope&) = delete;
    SourceScope& operator=(const SourceScope&) = delete;

    const Source& Get() const { return *m_source; }
    qsizetype Begin() const { return m_begin; }
    qsizetype End() const { return m_end; }

private:
    TMathCompiler& m_compiler;
    std::unique_ptr<Source> m_own;
    const Source* m_source = nullptr;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
};

TMathCompiler::TMathCompiler(const TExpressionList* library) : m_library(library) {}

TMathCompiler::~TMathCompiler() = default;

void TMathCompiler::SetError(const QString& error)
{
    if (error.isEmpty() || m_error.isEmpty())
        m_error = error;
}

std::unique_ptr<TMathExpression> TMathCompiler::Compile(const QString& source)
{
    m_error.clear();
    m_expanding = nullptr;
    m_lastSubstitution.clear();
    m_parseDepth = 0;
    m_expansionDepth = 0;
    m_parseSteps = 0;
    m_charsVisited = 0;

    QString text = source;
    ControlCharsToSpaces(text);
    m_charsVisited += text.size();

    // Parentheses, quotes not considered: no ")" at depth 0, none left open.
    qsizetype opened = 0;
    bool closedTooEarly = false;
    for (QChar c : text) {
        if (c == u'(') {
            ++opened;
        } else if (c == u')') {
            if (opened == 0) {
                closedTooEarly = true;
                break;
            }
            --opened;
        }
    }
    if (closedTooEarly || opened > 0) {
        SetError(kUnevenParentheses);
        return nullptr;
    }
    if (text.count(u'\'') % 2 != 0 || text.count(u'"') % 2 != 0) {
        SetError(kUnterminatedString);
        return nullptr;
    }

    std::unique_ptr<TMathExpression> tree;
    try {
        // Every piece Parse is handed is a view into this text.
        const SourceScope whole(*this, text);
        tree = Parse(whole.Get().Slice(0, whole.Get().Size()));
        if (tree && !HasError())
            PrepareEvaluation(*tree);
    } catch (const std::bad_alloc&) {
        SetError(kTooComplex);
    } catch (const std::exception& e) {
        SetError(QString::fromUtf8(e.what()));
    }
    if (HasError())
        tree.reset();
    return tree;
}

std::unique_ptr<TMathExpression> TMathCompiler::NewBinary(const QString& text,
                                                          std::unique_ptr<TMathExpression> left,
                                                          std::unique_ptr<TMathExpression> right,
                                                          int op)
{
    if (op == opIn && !dynamic_cast<TListExpression*>(right.get())) {
        SetError(kNotASet);
        return nullptr;
    }
    return std::make_unique<TBinaryMathExpression>(text, std::move(left), std::move(right),
                                                   static_cast<MathOperator>(op));
}

std::unique_ptr<TMathExpression> TMathCompiler::NewUnary(const QString& text,
                                                         std::unique_ptr<TMathExpression> operand,
                                                         int kind)
{
    return std::make_unique<TUnaryMathExpression>(text, std::move(operand), kind);
}

std::unique_ptr<TMathExpression> TMathCompiler::NewFunction(const QString& text,
                                                            const QString& name,
                                                            const QString& argumentText)
{
    std::unique_ptr<TMathFunction> node =
        m_functionMaker ? m_functionMaker(text, name, argumentText)
                        : std::make_unique<TMathFunction>(text, name, argumentText);
    return InitializeFunction(std::move(node));
}

std::unique_ptr<TMathExpression> TMathCompiler::InitializeFunction(
    std::unique_ptr<TMathFunction> node)
{
    if (!node)
        return nullptr;
    node->Initialize(*this);
    if (HasError())
        return nullptr;
    return node;
}

// One link of a chain: a piece that splits at an operator, waiting for its
// right operand while the rest of the chain, its left operand, is parsed.
// It holds what the piece's step held while it recursed: the source its
// text lies in and the substitution it found, given back when it goes.
class TMathCompiler::ChainLink
{
public:
    explicit ChainLink(TMathCompiler& compiler)
        : m_compiler(compiler), m_savedSubstitution(compiler.m_lastSubstitution)
    {
    }
    ~ChainLink()
    {
        m_compiler.m_lastSubstitution = m_savedSubstitution;
        scope.reset();
    }
    ChainLink(const ChainLink&) = delete;
    ChainLink& operator=(const ChainLink&) = delete;

    // The node made of the piece keeps its text as a view into the source.
    std::unique_ptr<TMathExpression> Made(std::unique_ptr<TMathExpression> node) const
    {
        if (node)
            node->KeepText(source->Text());
        return node;
    }

    std::optional<SourceScope> scope;
    const Source* source = nullptr;
    QString text;
    int code = -1;
    // The nesting its right operand is parsed at.
    int depth = 0;
    QString leftText;
    QString rightText;

private:
    TMathCompiler& m_compiler;
    QString m_savedSubstitution;
};

std::unique_ptr<TMathExpression> TMathCompiler::Parse(const QString& piece)
{
    if (HasError())
        return nullptr;
    Restore<int> depthGuard(m_parseDepth);
    if (++m_parseDepth > MaxParseDepth) {
        SetError(kNestedTooDeeply);
        return nullptr;
    }
    // "a + b + c + ..." splits at its last operator and leaves the rest of
    // the chain as the left operand, again and again: a sum of a thousand
    // fields is no nesting.  The links are followed here, each kept until
    // its right operand is parsed, innermost first, so that the steps,
    // errors and nodes come in the order of the text as ever; only real
    // nesting (parentheses, calls, lists, "Not", right operands) recurses.
    std::vector<std::unique_ptr<ChainLink>> links;
    const auto unwind = qScopeGuard([&] {
        while (!links.empty())
            links.pop_back();
    });
    std::unique_ptr<TMathExpression> node;
    QString rest = piece;
    for (;;) {
        auto link = std::make_unique<ChainLink>(*this);
        if (!ParseStep(rest, *link, node))
            break;
        // A comparison or " in " takes the rest of its chain as a value of
        // its own (a text compared, a value looked up in a list), which is
        // worked out inside it: a chain of them nests.
        if (link->code <= opIn && ++m_parseDepth > MaxParseDepth) {
            SetError(kNestedTooDeeply);
            break;
        }
        link->depth = m_parseDepth;
        rest = link->leftText;
        links.push_back(std::move(link));
    }
    while (!links.empty()) {
        const ChainLink& link = *links.back();
        m_parseDepth = link.depth;
        std::unique_ptr<TMathExpression> right = Parse(link.rightText);
        if (node && right && !HasError())
            node = link.Made(NewBinary(link.text, std::move(node), std::move(right), link.code));
        else
            node.reset();
        links.pop_back();
    }
    return node;
}

bool TMathCompiler::ParseStep(const QString& piece, ChainLink& link,
                              std::unique_ptr<TMathExpression>& node)
{
    node.reset();
    if (HasError())
        return false;
    if (++m_parseSteps > MaxParseSteps) {
        SetError(kTooComplex);
        return false;
    }
    if (piece.isEmpty())
        return false;

    std::optional<SourceScope>& scope = link.scope;
    scope.emplace(*this, piece);
    const Source* source = &scope->Get();
    qsizetype begin = scope->Begin();
    qsizetype end = scope->End();
    // Trimmed, then enclosing parentheses stripped while the text is one
    // group with nothing outside it: ((a)) gives a, (a)+(b) and (a)(b)
    // stay.  Quotes are not considered.
    const auto trim = [&] {
        m_charsVisited += 2;
        while (begin < end && isTrimmed(source->At(begin))) {
            ++begin;
            ++m_charsVisited;
        }
        while (end > begin && isTrimmed(source->At(end - 1))) {
            --end;
            ++m_charsVisited;
        }
    };
    trim();
    while (end - begin >= 2 && source->At(begin) == u'(' && source->At(end - 1) == u')' &&
           source->Partner(begin) == end - 1) {
        ++begin;
        --end;
        trim();
    }
    if (begin == end)
        return false;
    QString text = source->Slice(begin, end);

    if (m_expanding) {
        const QStringList& parameters = m_expanding->Parameters();
        for (int i = 0; i < parameters.size(); ++i) {
            if (text.compare(parameters[i], Qt::CaseInsensitive) != 0)
                continue;
            if (i < m_expanding->ArgumentCount()) {
                const QString& argument = m_expanding->Argument(i)->Text();
                if (argument != text && argument != m_lastSubstitution) {
                    m_lastSubstitution = argument;
                    // The argument's text lies in the text of the call.
                    scope.reset();
                    scope.emplace(*this, argument);
                    source = &scope->Get();
                    begin = scope->Begin();
                    end = scope->End();
                    text = source->Slice(begin, end);
                }
            }
            break;
        }
    }
    link.source = source;
    const auto made = [&](std::unique_ptr<TMathExpression> made) {
        node = link.Made(std::move(made));
        return false;
    };

    if (text.compare(u"nan", Qt::CaseInsensitive) == 0)
        return made(std::make_unique<TDouble>(text, std::numeric_limits<double>::quiet_NaN()));
    double number = 0;
    if (source->MayBeNumber(begin, end)) {
        m_charsVisited += end - begin;
        if (TryStrToFloatSep(text, number, QLatin1Char('.')))
            return made(std::make_unique<TDouble>(text, number));
    }
    if (text.compare(u"true", Qt::CaseInsensitive) == 0)
        return made(std::make_unique<TDouble>(text, 1.0));
    if (text.compare(u"false", Qt::CaseInsensitive) == 0)
        return made(std::make_unique<TDouble>(text, 0.0));

    const qsizetype n = end - begin;
    if (n >= 3) {
        const auto [code, at] = source->FindSplit(begin, end);
        if (code >= 0) {
            link.text = text;
            link.code = code;
            link.leftText = at == begin ? QStringLiteral("0") : source->Slice(begin, at);
            link.rightText = source->Slice(at + OperatorText(code).size(), end);
            return true;
        }
        if (text.startsWith(u"not", Qt::CaseInsensitive)) {
            std::unique_ptr<TMathExpression> operand = Parse(source->Slice(begin + 3, end));
            if (!operand || HasError())
                return false;
            return made(NewUnary(text, std::move(operand), 0));
        }
    }

    const char16_t first = source->At(begin);
    const char16_t last = source->At(end - 1);
    if (n >= 2 && first == u'[' && last == u']') {
        node = ParseList(source->Slice(begin + 1, end - 1));
        return false;
    }

    if (n >= 2 && (first == u'\'' || first == u'"') && last == first) {
        m_charsVisited += n;
        return made(std::make_unique<TStringLiteralExpression>(text, source->Slice(begin + 1, end - 1)));
    }

    // The name runs to the first "(".
    qsizetype open = begin;
    while (open < end && source->At(open) != u'(')
        ++open;
    m_charsVisited += open - begin;
    if (open < end && last == u')') {
        qsizetype nameEnd = open;
        while (nameEnd > begin && isTrimmed(source->At(nameEnd - 1)))
            --nameEnd;
        return made(NewFunction(text, source->Slice(begin, nameEnd), source->Slice(open + 1, end - 1)));
    }
    return made(NewFunction(text, text, QString()));
}

std::unique_ptr<TListExpression> TMathCompiler::ParseList(const QString& text)
{
    std::vector<std::unique_ptr<TMathExpression>> items;
    const SourceScope scope(*this, text);
    const Source& source = scope.Get();
    const qsizetype end = scope.End();
    qsizetype start = scope.Begin();
    bool failed = false;
    // An empty piece merges with the next one, comma and all.
    source.ForEachBalancedComma(start, end, [&](qsizetype comma) {
        ++m_charsVisited;
        if (comma == start)
            return true;
        std::unique_ptr<TMathExpression> item = Parse(source.Slice(start, comma));
        if (HasError()) {
            failed = true;
            return false;
        }
        if (item)
            items.push_back(std::move(item));
        start = comma + 1;
        return true;
    });
    if (failed)
        return nullptr;
    std::unique_ptr<TMathExpression> item = Parse(source.Slice(start, end));
    if (HasError())
        return nullptr;
    if (item)
        items.push_back(std::move(item));
    auto list = std::make_unique<TListExpression>(source.Slice(scope.Begin(), end));
    list->KeepText(source.Text());
    for (auto& each : items)
        list->AddItem(std::move(each));
    return list;
}

std::unique_ptr<TMathExpression> TMathCompiler::ExpandLibraryBody(TMathFunction& call,
                                                                  const QString& body)
{
    if (HasError())
        return nullptr;
    Restore<int> depthGuard(m_expansionDepth);
    if (++m_expansionDepth > MaxExpansionDepth) {
        SetError(QStringLiteral("Library expression '%1' is nested more than %2 deep "
                                "(does it call itself?)")
                     .arg(call.Name())
                     .arg(MaxExpansionDepth));
        return nullptr;
    }
    Restore<TMathFunction*> expandingGuard(m_expanding);
    m_expanding = &call;
    return Parse(NormalizeSpaces(body));
}
