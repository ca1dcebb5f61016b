#pragma once

#include "analyses/IGrowthParameters.h"

class XmlElement;

// The von Bertalanffy growth parameters the user typed in ("from FiSAT or
// elsewhere"), kept by a length analysis in its child element "VBGF".
// All are 0 or false in a new object.
class MxVBGFPar : public IGrowthParameters
{
public:
    double Loo = 0;      // length infinity, in the Length column's unit
    double K = 0;        // curvature, per year
    double SS = 0;       // starting sample
    double SL = 0;       // starting length
    double C = 0;        // amplitude of seasonal growth
    double WP = 0;       // winter point
    double t0 = 0;       // t-anchor or t-zero, a fraction of a year
    bool Seasonal = false;
    // The curve starts at t0; otherwise it is fixed by SS and SL.
    bool UseT0 = false;

    double GetLinf() const override { return Loo; }
    double GetK() const override { return K; }
    double GetSS() const override { return SS; }
    double GetSL() const override { return SL; }
    double GetC() const override { return C; }
    double GetWP() const override { return WP; }
    double GetT0() const override { return t0; }
    bool GetUseT0() const override { return UseT0; }
    bool GetSeasonal() const override { return Seasonal; }
};

// Reads the "VBGF" element: numbers with '.' (absent or no number: 0),
// "Seas" and "Uset0" (absent or no boolean: false).
void ReadGrowthParameters(MxVBGFPar& parameters, const XmlElement& element);
// Writes Loo, K, SS, SL, C, WP and t0 with four decimals and '.', then
// "Seas" and "Uset0".
void WriteGrowthParameters(const MxVBGFPar& parameters, XmlElement& element);

// A node whose growth parameters the "von Bertalanffy" page edits (the
// length analyses).
class IGrowthParametersOwner
{
public:
    virtual ~IGrowthParametersOwner() = default;
    virtual MxVBGFPar& GrowthParameters() = 0;
};
