/*
 * Moves the von Bertalanffy parameters between an MxVBGFPar and the attributes of one XML element.
 * Reading assigns every field, so no value from an earlier state of the object survives. Writing
 * stores the same fields under the same names, so the two functions have to be changed together.
 */
#include "analyses/VBGFPar.h"

#include "core/base/Error.h"
#include "core/files/Xml.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"

namespace {

double ReadGrowthNumber(const XmlElement& element, const char* name)
{
    return XmlReadFloatDef(element, QString::fromLatin1(name), 0);
}

// XmlTextToBool reports bad text by throwing; the exception ends here so that one unreadable flag
// does not stop the reading of the other parameters.
bool ReadGrowthFlag(const XmlElement& element, const char* name)
{
    const QString key = QString::fromLatin1(name);
    if (!element.hasAttribute(key))
        return false;
    try {
        return XmlTextToBool(element.attribute(key));
    } catch (const MxException&) {
        return false;
    }
}

}  // namespace

void ReadGrowthParameters(MxVBGFPar& parameters, const XmlElement& element)
{
    parameters.Loo = ReadGrowthNumber(element, "Loo");
    parameters.K = ReadGrowthNumber(element, "K");
    parameters.SS = ReadGrowthNumber(element, "SS");
    parameters.SL = ReadGrowthNumber(element, "SL");
    parameters.C = ReadGrowthNumber(element, "C");
    parameters.WP = ReadGrowthNumber(element, "WP");
    parameters.t0 = ReadGrowthNumber(element, "t0");
    parameters.Seasonal = ReadGrowthFlag(element, "Seas");
    parameters.UseT0 = ReadGrowthFlag(element, "Uset0");
}

void WriteGrowthParameters(const MxVBGFPar& parameters, XmlElement& element)
{
    // The fixed four decimals limit what survives a save: a K of 0.12346 is read back as 0.1235.
    element.setAttributes({{QStringLiteral("Loo"), FloatToFixedStr(4, parameters.Loo)},
                           {QStringLiteral("K"), FloatToFixedStr(4, parameters.K)},
                           {QStringLiteral("SS"), FloatToFixedStr(4, parameters.SS)},
                           {QStringLiteral("SL"), FloatToFixedStr(4, parameters.SL)},
                           {QStringLiteral("C"), FloatToFixedStr(4, parameters.C)},
                           {QStringLiteral("WP"), FloatToFixedStr(4, parameters.WP)},
                           {QStringLiteral("t0"), FloatToFixedStr(4, parameters.t0)}});
    element.setBoolAttribute(QStringLiteral("Seas"), parameters.Seasonal);
    element.setBoolAttribute(QStringLiteral("Uset0"), parameters.UseT0);
}
