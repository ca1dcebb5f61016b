#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/text/FloatText.h"
#include "core/base/LocaleSettings.h"
#include "core/files/Xml.h"

namespace {

XmlElement& parseInto(XmlDocument& doc, const char* text)
{
    doc = XmlDocument::parse(QByteArray(text));
    return *doc.root();
}

}  // namespace

TEST(XmlItemText, RoundTrips)
{
    const struct { const char* written; const char* readBack; int items; } cases[] = {
        {"a\r\nb\r\n", "a\r\nb\r\n", 2},
        {"a\nb", "a\r\nb\r\n", 2},
        {"a\r\n\r\nb", "a\r\n\r\nb\r\n", 3},
        {"a\rb\r", "a\r\nb\r\n", 2},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        XmlElement node(QStringLiteral("Node"));
        XmlWriteItemText(QString::fromLatin1(c.written), node, QStringLiteral("Cms"));
        ASSERT_NE(node.firstChild(QStringLiteral("Cms")), nullptr);
        EXPECT_EQ(node.firstChild(QStringLiteral("Cms"))->childCount(), c.items) << c.written;
        // Through text, so the serialised form is what is read.
        XmlDocument doc;
        doc.setRoot(node.clone());
        XmlDocument back = XmlDocument::parse(doc.toByteArray());
        EXPECT_EQ(XmlReadItemText(*back.root(), QStringLiteral("Cms")).toStdString(), c.readBack);
    }
}

TEST(XmlItemText, SkipsItemsWithoutNameAndOtherElements)
{
    XmlDocument doc;
    XmlElement& root = parseInto(doc,
        "<N><Cms><Item Name='x'/><Item/><Other Name='y'/><!-- c --><Item Name=''/></Cms></N>");
    EXPECT_EQ(XmlReadItemText(root, QStringLiteral("Cms")), QStringLiteral("x\r\n\r\n"));
    EXPECT_EQ(XmlReadItemText(root, QStringLiteral("Missing")), QString());
    KIVStringList list{QStringLiteral("old")};
    list.Open(*root.firstChild(QStringLiteral("Cms")));
    EXPECT_EQ(list, QStringList({QStringLiteral("x"), QString()}));
}

TEST(XmlValues, Booleans)
{
    const struct { const char* text; bool value; } cases[] = {
        {"True", true}, {"true", true}, {"TRUE", true}, {"1", true}, {"-1", true},
        {"False", false}, {"false", false}, {"0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlTextToBool(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_THROW(XmlTextToBool(QStringLiteral("maybe")), EConvertError);
    EXPECT_EQ(XmlBoolText(true), QStringLiteral("True"));
    EXPECT_EQ(XmlBoolText(false), QStringLiteral("False"));
}

TEST(XmlValues, RealsIgnoreTheLocale)
{
    ScopedLocaleSettings german(QStringLiteral("de_DE"));
    ASSERT_EQ(LocaleSettings::current().decimalSeparator, QLatin1Char(','));
    XmlDocument doc;
    XmlElement& root = parseInto(doc, "<N v='10.5000' bad='abc'/>");
    EXPECT_DOUBLE_EQ(XmlReadFloatDef(root, QStringLiteral("v"), 0), 10.5);
    EXPECT_DOUBLE_EQ(XmlReadFloatDef(root, QStringLiteral("bad"), 3.5), 3.5);
    EXPECT_EQ(FormatFloatSep(QLatin1Char('.'), 0, 4, 10.5), QStringLiteral("10.5000"));
    root.setFloatAttribute(QStringLiteral("w"), 2.25, 4);
    EXPECT_EQ(root.attribute(QStringLiteral("w")), QStringLiteral("2.25"));
}

TEST(XmlValues, Integers)
{
    XmlDocument doc;
    XmlElement& root = parseInto(doc, "<N bad='abc' colour='4278190085' neg='-7'/>");
    EXPECT_THROW(XmlReadIntDef(root, QStringLiteral("bad"), 0), EConvertError);
    EXPECT_EQ(XmlReadInt32Def(root, QStringLiteral("colour"), 0), -16777211);
    EXPECT_EQ(XmlReadIntDef(root, QStringLiteral("colour"), 0), 4278190085LL);
    EXPECT_EQ(XmlReadIntDef(root, QStringLiteral("neg"), 0), -7);
    int preset = 42;
    XmlReadAttr(root, QStringLiteral("absent"), preset);
    EXPECT_EQ(preset, 42);
    QString text = QStringLiteral("keep");
    XmlReadAttr(root, QStringLiteral("Neg"), text);  // names are case-sensitive
    EXPECT_EQ(text, QStringLiteral("keep"));
    EXPECT_EQ(XmlReadAttrDef(root, QStringLiteral("absent"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(XmlDocument, AttributesKeepTheirOrder)
{
    XmlDocument doc(QStringLiteral("Root"));
    const char* names[] = {"Zeta", "Alpha", "Mid", "B", "A", "Y", "C", "X", "Id"};
    int i = 0;
    for (const char* n : names)
        doc.root()->setIntAttribute(QString::fromLatin1(n), i++);
    const QByteArray text = doc.toByteArray();
    EXPECT_TRUE(text.contains(
        "<Root Zeta=\"0\" Alpha=\"1\" Mid=\"2\" B=\"3\" A=\"4\" Y=\"5\" C=\"6\" X=\"7\" Id=\"8\"/>"))
        << text.toStdString();
    XmlDocument back = XmlDocument::parse(text);
    ASSERT_EQ(back.root()->attributes().size(), 9);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(back.root()->attributes()[k].first, QString::fromLatin1(names[k]));
}

TEST(XmlDocument, ExpandsInternalEntitiesAndReportsErrors)
{
    XmlDocument doc = XmlDocument::parse(QByteArray(
        "<?xml version='1.0'?>\n"
        "<!DOCTYPE ActionSetup [ <!ENTITY ID_PROPERTIES \"100\"> ]>\n"
        "<ActionSetup><Action Id='&ID_PROPERTIES;' Caption='&#38;Properties'/></ActionSetup>"));
    const XmlElement* action = doc.root()->firstChild(QStringLiteral("Action"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->attribute(QStringLiteral("Id")), QStringLiteral("100"));
    EXPECT_EQ(action->attribute(QStringLiteral("Caption")), QStringLiteral("&Properties"));
    EXPECT_THROW(XmlDocument::parse(QByteArray("<a><b></a>")), MxException);
    EXPECT_THROW(XmlDocument::parse(QByteArray("")), MxException);
}
