#include "queries/MathCompiler.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"

namespace {

const QString kUnevenParentheses = QStringLiteral("Uneven # of paranthesis brackets");
const QString kUnterminatedString =
    QStringLiteral("Unterminated string. \r\n' or '\"' is missing");
const QString kNotASet = QStringLiteral("Operator in only applicable to set constructor [].");
const QString kNestedTooDeeply = QStringLiteral("Expression nested too deeply");
const QString kTooComplex = QStringLiteral("Expression too complex");

// Parse works on views of its text: a piece handed down shares the
// buffer of the text it came from, which lives until the piece is parsed.
// What a node keeps is copied (OwnedText), so a failing deep text costs no
// more memory than its own length.
QString slice(const QString& text, qsizetype position, qsizetype length)
{
    return QString::fromRawData(text.constData() + position, length);
}

// Blanks and control characters, as trimmed at both ends of every piece.
bool isTrimmed(QChar c)
{
    return c.unicode() <= u' ';
}

QString trimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    return (begin == 0 && end == text.size()) ? text : slice(text, begin, end - begin);
}

// While the text is one parenthesised group with nothing outside it, the
// trimmed inside replaces it: ((a)) gives a, (a)+(b) and (a)(b) stay.
// Quotes are not considered.
QString stripOuterParentheses(const QString& text)
{
    const qsizetype n = text.size();
    if (n < 2 || text[0] != u'(' || text[n - 1] != u')')
        return text;
    // The closing partner of every "(" (scanning forward from it).
    std::vector<qsizetype> partner(static_cast<size_t>(n), -1);
    std::vector<qsizetype> open;
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == u'(') {
            open.push_back(i);
        } else if (text[i] == u')' && !open.empty()) {
            partner[static_cast<size_t>(open.back())] = i;
            open.pop_back();
        }
    }
    qsizetype begin = 0;
    qsizetype end = n;
    while (end - begin >= 2 && text[begin] == u'(' && text[end - 1] == u')'
           && partner[static_cast<size_t>(begin)] == end - 1) {
        ++begin;
        --end;
        while (begin < end && isTrimmed(text[begin]))
            ++begin;
        while (end > begin && isTrimmed(text[end - 1]))
            --end;
    }
    return begin == 0 ? text : slice(text, begin, end - begin);
}

// Counts of the characters that decide whether a text is balanced.
struct Balance
{
    qsizetype parens = 0;
    qsizetype brackets = 0;
    qsizetype apostrophes = 0;
    qsizetype quotes = 0;

    void add(char16_t c, int sign)
    {
        switch (c) {
        case u'(': parens += sign; break;
        case u')': parens -= sign; break;
        case u'[': brackets += sign; break;
        case u']': brackets -= sign; break;
        case u'\'': apostrophes += sign; break;
        case u'"': quotes += sign; break;
        default: break;
        }
    }
    // Parenthesis and bracket depth 0, even numbers of both quote marks.
    bool balanced() const
    {
        return parens == 0 && brackets == 0 && apostrophes % 2 == 0 && quotes % 2 == 0;
    }
};

// A number needs nothing but these; a text with any other character is
// turned down before the conversion is tried.
bool mayBeNumber(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'+' || u == u'-' || u == u'e'
              || u == u'E'))
            return false;
    }
    return true;
}

// The operator that splits a text: the lowest code that occurs at a
// balanced place, at its rightmost such place; code -1 when none does.
// One backward pass serves all codes; letters compare ignoring case.
std::pair<int, qsizetype> findSplit(const QString& text)
{
    // For each ASCII character, the codes whose text begins with it.
    struct Candidates
    {
        std::vector<std::u16string> texts;
        std::vector<std::vector<int>> byFirst = std::vector<std::vector<int>>(128);
    };
    static const Candidates candidates = [] {
        Candidates c;
        for (int code = 0; code < OperatorCount; ++code) {
            const QString op = OperatorText(code);
            c.texts.emplace_back(reinterpret_cast<const char16_t*>(op.constData()),
                                 static_cast<size_t>(op.size()));
            c.byFirst[op[0].unicode()].push_back(code);
        }
        return c;
    }();

    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    // The prefix before position at is the whole text less what follows.
    Balance prefix;
    for (qsizetype i = 0; i < n; ++i)
        prefix.add(data[i], 1);
    qsizetype rightmost[OperatorCount];
    std::fill(std::begin(rightmost), std::end(rightmost), -1);
    int lowest = OperatorCount;
    for (qsizetype at = n - 1; at >= 0 && lowest > 0; --at) {
        const char16_t first = data[at];
        prefix.add(first, -1);
        if (first >= 128 || candidates.byFirst[first].empty() || !prefix.balanced())
            continue;
        for (int code : candidates.byFirst[first]) {
            if (code >= lowest)
                break;
            const std::u16string& op = candidates.texts[static_cast<size_t>(code)];
            const auto length = static_cast<qsizetype>(op.size());
            if (rightmost[code] >= 0 || at + length > n)
                continue;
            qsizetype k = 1;
            while (k < length) {
                char16_t c = data[at + k];
                if (c >= u'A' && c <= u'Z')
                    c = static_cast<char16_t>(c + (u'a' - u'A'));
                else if (c >= 128)
                    c = QChar(c).toCaseFolded().unicode();
                if (c != op[static_cast<size_t>(k)])
                    break;
                ++k;
            }
            if (k == length) {
                rightmost[code] = at;
                lowest = code;
                break;
            }
        }
    }
    if (lowest == OperatorCount)
        return {-1, -1};
    return {lowest, rightmost[lowest]};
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

}  // namespace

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
    m_parseChars = 0;

    QString text = source;
    ControlCharsToSpaces(text);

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
        tree = Parse(text);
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

std::unique_ptr<TMathExpression> TMathCompiler::Parse(const QString& source)
{
    if (HasError())
        return nullptr;
    Restore<int> depthGuard(m_parseDepth);
    if (++m_parseDepth > MaxParseDepth) {
        SetError(kNestedTooDeeply);
        return nullptr;
    }
    m_parseChars += source.size();
    if (++m_parseSteps > MaxParseSteps || m_parseChars > MaxParseChars) {
        SetError(kTooComplex);
        return nullptr;
    }

    QString text = stripOuterParentheses(trimControls(source));
    if (text.isEmpty())
        return nullptr;

    Restore<QString> substitutionGuard(m_lastSubstitution);
    if (m_expanding) {
        const QStringList& parameters = m_expanding->Parameters();
        for (int i = 0; i < parameters.size(); ++i) {
            if (text.compare(parameters[i], Qt::CaseInsensitive) != 0)
                continue;
            if (i < m_expanding->ArgumentCount()) {
                const QString& argument = m_expanding->Argument(i)->Text();
                if (argument != text && argument != m_lastSubstitution) {
                    m_lastSubstitution = argument;
                    text = argument;
                }
            }
            break;
        }
    }

    if (text.compare(u"nan", Qt::CaseInsensitive) == 0)
        return std::make_unique<TDouble>(text, std::numeric_limits<double>::quiet_NaN());
    double number = 0;
    if (mayBeNumber(text) && TryStrToFloatSep(text, number, QLatin1Char('.')))
        return std::make_unique<TDouble>(text, number);
    if (text.compare(u"true", Qt::CaseInsensitive) == 0)
        return std::make_unique<TDouble>(text, 1.0);
    if (text.compare(u"false", Qt::CaseInsensitive) == 0)
        return std::make_unique<TDouble>(text, 0.0);

    const qsizetype n = text.size();
    if (n >= 3) {
        const auto [code, at] = findSplit(text);
        if (code >= 0) {
            const QString leftText = at == 0 ? QStringLiteral("0") : slice(text, 0, at);
            const qsizetype rightStart = at + OperatorText(code).size();
            const QString rightText = slice(text, rightStart, n - rightStart);
            std::unique_ptr<TMathExpression> left = Parse(leftText);
            std::unique_ptr<TMathExpression> right = Parse(rightText);
            if (!left || !right || HasError())
                return nullptr;
            return NewBinary(text, std::move(left), std::move(right), code);
        }
        if (text.startsWith(u"not", Qt::CaseInsensitive)) {
            std::unique_ptr<TMathExpression> operand = Parse(slice(text, 3, n - 3));
            if (!operand || HasError())
                return nullptr;
            return NewUnary(text, std::move(operand), 0);
        }
    }

    if (n >= 2 && text.at(0) == u'[' && text.at(n - 1) == u']')
        return ParseList(slice(text, 1, n - 2));

    if (n >= 2 && (text.at(0) == u'\'' || text.at(0) == u'"') && text.at(n - 1) == text.at(0))
        return std::make_unique<TStringLiteralExpression>(text, slice(text, 1, n - 2));

    const qsizetype open = text.indexOf(u'(');
    if (open >= 0 && text.at(n - 1) == u')')
        return NewFunction(text, trimControls(slice(text, 0, open)),
                           slice(text, open + 1, n - open - 2));
    return NewFunction(text, text, QString());
}

std::unique_ptr<TListExpression> TMathCompiler::ParseList(const QString& text)
{
    std::vector<std::unique_ptr<TMathExpression>> items;
    const qsizetype n = text.size();
    Balance prefix;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n) {
            const char16_t c = text[i].unicode();
            const bool split = c == u',' && prefix.balanced();
            prefix.add(c, 1);
            // An empty piece merges with the next one, comma and all.
            if (!split || i == start)
                continue;
        }
        std::unique_ptr<TMathExpression> item = Parse(slice(text, start, i - start));
        if (HasError())
            return nullptr;
        if (item)
            items.push_back(std::move(item));
        start = i + 1;
    }
    auto list = std::make_unique<TListExpression>(text);
    for (auto& item : items)
        list->AddItem(std::move(item));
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
