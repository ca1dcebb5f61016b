/*
 * Holds the settings of one project and moves them between members and the XML of the "Project"
 * element. The constructor either reads a given element through Open or fills in the values of a
 * new project. Open works through the setters, so a loaded title also reaches the project's
 * caption and a loaded font is signalled. Save writes the members under the same names that Open
 * reads.
 */
#include "project/ProjectProperties.h"

#include <QGuiApplication>

#include "core/text/FloatText.h"

namespace {

const QString kGraphLayoutTag = QStringLiteral("GLY");

QString SettingText(const XmlElement& node, const char* key, const QString& def = QString())
{
    return XmlReadAttrDef(node, QLatin1String(key), def);
}

bool SettingBool(const XmlElement& node, const char* key, bool def = false)
{
    return XmlReadBoolDef(node, QLatin1String(key), def);
}

int SettingInt(const XmlElement& node, const char* key, int def = 0)
{
    return XmlReadInt32Def(node, QLatin1String(key), def);
}

}  // namespace

// The grid font starts as the application's font and the graph layout is made at once, so Open has
// something to read into and a file without these elements keeps them.
MxProjectPropertiesImpl::MxProjectPropertiesImpl(AMxProject* project, const XmlElement* node)
    : AMxProjectProperties(project),
      m_project(project),
      m_gridFont(QGuiApplication::font()),
      m_graphLayout(MxGraphLayout::Create(this, nullptr, kGeDiagramArea, GraphLayoutElements::kProject))
{
    // A file does not get the new-project values below for what it lacks; Open has its own
    // defaults. A missing LEI gives 0, for example, while a new project starts with 1.
    if (node) {
        Open(*node);
        return;
    }
    SetTitle(QStringLiteral("Project 1"));
    SetSubject(QString());
    SetLengthInIntervals(false);
    SetLengthInterval(1);
    SetLeUnit(true);
    SetLengthMeasurement(QStringLiteral("Total lenght (TL)"));
    SetSurvey(QStringLiteral("Gillnet fleet"));
    SetSpecOrLatin(true);
    SetMarkRedCode(true);
    SetRedCode(QStringLiteral("NA"));
    SetShowCodeTips(true);
    SetMGRows(40);
}

MxProjectPropertiesImpl::~MxProjectPropertiesImpl() = default;

// The title doubles as the caption of the project node, so change it here and not in m_title
// directly.
void MxProjectPropertiesImpl::SetTitle(const QString& title)
{
    m_title = title;
    if (m_project)
        m_project->SetCaption(title);
}

void MxProjectPropertiesImpl::SetGridFont(const KIVFont& font)
{
    m_gridFont = font;
    emit gridFontChanged(m_gridFont);
}

// There is one colour, at index 0; another index is ignored.
void MxProjectPropertiesImpl::SetECol(int index, TColor colour)
{
    if (index == 0)
        m_eCol0 = colour;
}

void MxProjectPropertiesImpl::Open(const XmlElement& node)
{
    SetTitle(SettingText(node, "Title"));
    SetSubject(SettingText(node, "Subject"));
    // Without a "Comments" element the present comments stay.
    if (const XmlElement* comments = node.firstChild(QStringLiteral("Comments"))) {
        KIVStringList lines;
        lines.Open(*comments);
        SetComments(lines);
    }
    // The present value serves as default here and for the other settings that pass their own
    // getter, so a file without the attribute leaves them unchanged.
    SetECol(0, SettingInt(node, "ECol0", GetECol(0)));
    SetLengthInIntervals(SettingBool(node, "LII"));
    SetLengthInterval(SettingInt(node, "LEI"));
    SetLeUnit(SettingBool(node, "LeUnit", true));
    SetLengthMeasurement(SettingText(node, "LME"));
    SetSurvey(SettingText(node, "Survey"));
    SetColourSampleRows(SettingBool(node, "ucsosr", GetColourSampleRows()));
    SetColourByLevel(SettingBool(node, "ucsoslc", GetColourByLevel()));
    SetSeparationColour(SettingInt(node, "SepCol", GetSeparationColour()));
    SetUseShadow(SettingBool(node, "usss", GetUseShadow()));
    // '.', whatever the locale (',' from older files); a text that is no number gives 0.
    if (node.hasAttribute(QStringLiteral("sesh")))
        SetShadowPercent(XmlTextToFloat(node.attribute(QStringLiteral("sesh")), 0.0));
    SetImlp(SettingText(node, "imlp", GetImlp()));
    SetSpecOrLatin(SettingBool(node, "SpecOrLatin"));
    SetGonadalStages(SettingInt(node, "MatStgs"));
    SetDefaultMatureStage(SettingInt(node, "MatStg"));
    SetMarkRedCode(SettingBool(node, "MarkRedCode"));
    // The same "NA" that a new project gets, so a file without RCode behaves alike.
    SetRedCode(SettingText(node, "RCode", QStringLiteral("NA")));
    SetShowCodeTips(SettingBool(node, "sct"));
    SetFirstGonadalStage(SettingInt(node, "FirstMatStg"));
    // These four default to true, unlike flags such as LII or sct, which read as false when
    // absent. XML names are case-sensitive: HSIn and HGIn have a capital I, HLin and HDin a small
    // one, as in Save.
    SetHasSex(SettingBool(node, "HSIn", true));
    SetHasGonadalStage(SettingBool(node, "HGIn", true));
    SetHasLength(SettingBool(node, "HLin", true));
    SetHasDuration(SettingBool(node, "HDin", true));
    SetMGRows(SettingInt(node, "MGRows", 40));
    if (const XmlElement* font = node.firstChild(QStringLiteral("GridFont"))) {
        // Read into a copy and set as a whole, so gridFontChanged goes out once, with the finished
        // font.
        KIVFont gridFont = m_gridFont;
        gridFont.Open(*font);
        SetGridFont(gridFont);
    }
    if (const XmlElement* layout = node.firstChild(kGraphLayoutTag))
        m_graphLayout->Open(*layout);
}

// Shares its element with the node's own attributes and with WST and AMC from ProjectDocument, so
// a new setting needs a name that none of them uses, and a matching line in Open.
void MxProjectPropertiesImpl::Save(XmlElement& node)
{
    node.setAttribute(QStringLiteral("Title"), m_title);
    node.setAttribute(QStringLiteral("Subject"), m_subject);
    m_comments.Save(node.appendChild(QStringLiteral("Comments")));
    node.setIntAttribute(QStringLiteral("ECol0"), m_eCol0);
    node.setBoolAttribute(QStringLiteral("LII"), m_lengthInIntervals);
    node.setIntAttribute(QStringLiteral("LEI"), m_lengthInterval);
    node.setBoolAttribute(QStringLiteral("LeUnit"), m_leUnit);
    node.setAttribute(QStringLiteral("LME"), m_lengthMeasurement);
    node.setAttribute(QStringLiteral("Survey"), m_survey);
    node.setBoolAttribute(QStringLiteral("SpecOrLatin"), m_specOrLatin);
    node.setIntAttribute(QStringLiteral("MatStgs"), m_gonadalStages);
    node.setIntAttribute(QStringLiteral("MatStg"), m_defaultMatureStage);
    node.setIntAttribute(QStringLiteral("FirstMatStg"), m_firstGonadalStage);
    node.setBoolAttribute(QStringLiteral("HSIn"), m_hasSex);
    node.setBoolAttribute(QStringLiteral("HGIn"), m_hasGonadalStage);
    node.setBoolAttribute(QStringLiteral("HLin"), m_hasLength);
    node.setBoolAttribute(QStringLiteral("HDin"), m_hasDuration);
    node.setIntAttribute(QStringLiteral("MGRows"), m_mgRows);
    node.setBoolAttribute(QStringLiteral("MarkRedCode"), m_markRedCode);
    node.setAttribute(QStringLiteral("RCode"), m_redCode);
    node.setBoolAttribute(QStringLiteral("sct"), m_showCodeTips);
    node.setBoolAttribute(QStringLiteral("ucsosr"), m_colourSampleRows);
    node.setBoolAttribute(QStringLiteral("ucsoslc"), m_colourByLevel);
    node.setIntAttribute(QStringLiteral("SepCol"), m_separationColour);
    node.setBoolAttribute(QStringLiteral("usss"), m_useShadow);
    // The point is fixed, not taken from the locale, so a file saved on one computer reads the
    // same on another.
    node.setAttribute(QStringLiteral("sesh"), FormatFloatSep(QLatin1Char('.'), 0, 4, m_shadowPercent));
    node.setAttribute(QStringLiteral("imlp"), m_imlp);
    m_gridFont.Save(node.appendChild(QStringLiteral("GridFont")));
    // Goes into its own "GLY" element, which keeps the names used by the layout apart from those
    // of the settings.
    m_graphLayout->Save(node.appendChild(kGraphLayoutTag));
}
