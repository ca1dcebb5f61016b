#include "core/numerics/Seawater.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/numerics/Statistics.h"
#include "core/base/MissingValue.h"

namespace {


// --- PSS-78 -------------------------------------------------------------------------

constexpr double kA[6] = {0.0080, -0.1692, 25.3851, 14.0941, -7.0261, 2.7081};
constexpr double kB[6] = {0.0005, -0.0056, -0.0066, -0.0375, 0.0636, -0.0144};
constexpr double kK = 0.0162;

// The temperature and pressure terms of the conductivity ratio.
struct RatioTerms
{
    double rt;  // conductivity ratio of standard seawater at t
    double a;
    double b;
    double cp;  // pressure term
};

RatioTerms TermsAt(double t, double p)
{
    RatioTerms r;
    r.rt = 0.6766097 + t * (0.0200564 + t * (1.104259e-4 + t * (-6.9698e-7 + t * 1.0031e-9)));
    r.a = 0.4215 - 0.003107 * t;
    r.b = 1 + t * (0.03426 + t * 4.464e-4);
    r.cp = p * (2.070e-5 + p * (-6.370e-10 + p * 3.989e-15));
    return r;
}

// The salinity of x = sqrt(Rt) at t - 15 = dt, and its derivative in x.
double SalinityOfX(double x, double dt)
{
    double sa = 0;
    double sb = 0;
    double power = 1;
    for (int j = 0; j < 6; ++j) {
        sa += kA[j] * power;
        sb += kB[j] * power;
        power *= x;
    }
    return sa + dt / (1 + kK * dt) * sb;
}

double SalinitySlope(double x, double dt)
{
    double sa = 0;
    double sb = 0;
    double power = 1;
    for (int j = 1; j < 6; ++j) {
        sa += j * kA[j] * power;
        sb += j * kB[j] * power;
        power *= x;
    }
    return sa + dt / (1 + kK * dt) * sb;
}

// Salinity from the conductivity ratio r = C / C(35, 15, 0).
double Pss78(double r, double t, double p)
{
    const RatioTerms k = TermsAt(t, p);
    const double rp = 1 + k.cp / (k.a * r + k.b);
    const double rt = r / (rp * k.rt);
    return SalinityOfX(std::sqrt(std::fabs(rt)), t - 15);
}

// The conductivity ratio of salinity s: Newton's method on x = sqrt(Rt)
// until the salinity of x is within tolerance of s or after maxSteps steps
// (or at the first non-finite step when stopAtFailure), then the positive
// root of a R^2 + (b - a q) R - q (b + cp) = 0 with q = rt Rt.
double RatioOfSalinity(double s, double t, double p, double tolerance, int maxSteps,
                       bool stopAtFailure)
{
    const double dt = t - 15;
    double x = std::sqrt(s / 35);
    for (int step = 0; step < maxSteps; ++step) {
        const double deviation = SalinityOfX(x, dt) - s;
        if (std::fabs(deviation) < tolerance)
            break;
        const double next = x - deviation / SalinitySlope(x, dt);
        if (stopAtFailure && !std::isfinite(next))
            break;
        x = next;
    }
    const RatioTerms k = TermsAt(t, p);
    const double q = k.rt * x * x;
    const double u = k.b - k.a * q;
    return (std::sqrt(std::fabs(u * u + 4 * k.a * q * (k.b + k.cp))) - u) / (2 * k.a);
}

// The conductivity cell's correction for its temperature and pressure.
double CellFactor(double t, double p)
{
    return 1 - (t - 15) * 6.5e-6 + p * 1.5e-8;
}

double ConductivityFromSalinity(double s, double t, double p)
{
    if (s <= 0.2)
        return -99;
    return kStandardConductivity * RatioOfSalinity(s, t, p, 1e-4, 10, false);
}

double ConductivityFromSalinityCell(double s, double t, double p)
{
    if (std::isnan(s) || std::isnan(t) || std::isnan(p))
        return kNaN;
    if (s < 0.01)
        return 0;
    const double c =
        kStandardConductivity * RatioOfSalinity(s, t, p, 1e-9, 400, true) / CellFactor(t, p);
    return std::isfinite(c) ? c : 99;
}

// --- sound speed --------------------------------------------------------------------

// Polynomial with coefficients in increasing powers.
double Poly(double x, const std::vector<double>& c)
{
    double sum = 0;
    double power = 1;
    for (double ci : c) {
        sum += ci * power;
        power *= x;
    }
    return sum;
}

// A term of the sound-speed equation: a polynomial in P whose coefficients
// are polynomials in T (listed in increasing powers of T, then of P).
using SoundSpeedTerm = std::vector<std::vector<double>>;

double TermValue(const SoundSpeedTerm& term, double t, double p)
{
    std::vector<double> inP;
    for (const std::vector<double>& inT : term)
        inP.push_back(Poly(t, inT));
    return Poly(p, inP);
}

// c(S, T, P) = Cw + A S + B S^1.5 + D S^2 with P in bar.
struct SoundSpeedEquation
{
    SoundSpeedTerm cw, a, b, d;

    double speed(double s, double t, double p) const
    {
        return TermValue(cw, t, p) + TermValue(a, t, p) * s + TermValue(b, t, p) * s * std::sqrt(s)
               + TermValue(d, t, p) * s * s;
    }
};

// UNESCO 1983 (Chen and Millero).
const SoundSpeedEquation kUnesco1983{
    {{1402.388, 5.03711, -5.80852e-2, 3.3420e-4, -1.47800e-6, 3.1464e-9},
     {0.153563, 6.8982e-4, -8.1788e-6, 1.3621e-7, -6.1185e-10},
     {3.1260e-5, -1.7107e-6, 2.5974e-8, -2.5335e-10, 1.0405e-12},
     {-9.7729e-9, 3.8504e-10, -2.3643e-12}},
    {{1.389, -1.262e-2, 7.164e-5, 2.006e-6, -3.21e-8},
     {9.4742e-5, -1.2580e-5, -6.4885e-8, 1.0507e-8, -2.0122e-10},
     {-3.9064e-7, 9.1041e-9, -1.6002e-10, 7.988e-12},
     {1.100e-10, 6.649e-12, -3.389e-13}},
    {{-1.922e-2, -4.42e-5}, {7.3637e-5, 1.7945e-7}},
    {{1.727e-3}, {-7.9836e-6}},
};

// The same equation revised for ITS-90 temperatures (Wong and Zhu 1995).
const SoundSpeedEquation kIts90{
    {{1402.388, 5.03830, -5.81090e-2, 3.3432e-4, -1.47797e-6, 3.1419e-9},
     {0.153563, 6.8999e-4, -8.1829e-6, 1.3632e-7, -6.1260e-10},
     {3.1260e-5, -1.7111e-6, 2.5986e-8, -2.5353e-10, 1.0415e-12},
     {-9.7729e-9, 3.8513e-10, -2.3654e-12}},
    {{1.389, -1.262e-2, 7.166e-5, 2.008e-6, -3.21e-8},
     {9.4742e-5, -1.2583e-5, -6.4928e-8, 1.0515e-8, -2.0142e-10},
     {-3.9064e-7, 9.1061e-9, -1.6009e-10, 7.994e-12},
     {1.100e-10, 6.651e-12, -3.391e-13}},
    {{-1.922e-2, -4.42e-5}, {7.3637e-5, 1.7950e-7}},
    {{1.727e-3}, {-7.9836e-6}},
};

}  // namespace

double SalinityConductivity(int kind, double value, double t, double p)
{
    switch (kind) {
    case 0:
    case 4:
        return SalinityFromConductivity(value, t, p);
    case 1:
        return ConductivityFromSalinity(value, t, p);
    case 2:
        return ConductivityFromSalinityCell(value, t, p);
    case 3:
        return SalinityFromConductivityCell(t, value, p);
    case 5:
        return SoundSpeedUNESCO(value, t, p);
    case 6:
        return SoundSpeedITS90(value, t, p);
    case 7:
        return SoundSpeedUNESCONonNegative(value, t, p);
    default:
        return -99;
    }
}

double SalinityFromConductivity(double c, double t, double p)
{
    if (c <= 0.0005)
        return -99;
    const double s = Pss78(c / kStandardConductivity, t, p);
    return std::isinf(s) ? kNaN : s;
}

double PracticalSalinity(double c, double t, double p)
{
    // The guards below would turn a NaN into a number.
    if (std::isnan(c) || std::isnan(t) || std::isnan(p))
        return kNaN;
    if (c <= 0)
        return 0;
    const double dt = t - 15;
    if (1 + kK * dt <= 0)
        return -99;
    const double r = c / kStandardConductivity;
    const RatioTerms k = TermsAt(t, p);
    const double denominator = k.a * r + k.b;
    const double rp = denominator > 0 ? 1 + k.cp / denominator : 0;
    const double rtDenominator = k.rt * rp;
    const double rt = rtDenominator > 0 ? r / rtDenominator : 0;
    return SalinityOfX(std::sqrt(std::max(rt, 1e-6)), dt);
}

double SalinityFromConductivityCell(double t, double c, double p)
{
    if (std::isnan(t) || std::isnan(c) || std::isnan(p))
        return kNaN;
    if (c < 0.01)
        return 0;
    const double s = Pss78(c / kStandardConductivity * CellFactor(t, p), t, p);
    return std::isfinite(s) ? s : 99;
}

double SoundSpeedUNESCO(double s, double t, double p)
{
    return kUnesco1983.speed(s, t, p / 10);
}

double SoundSpeedITS90(double s, double t, double p)
{
    return kIts90.speed(s, t, p / 10);
}

double SoundSpeedUNESCONonNegative(double s, double t, double p)
{
    return SoundSpeedUNESCO(s < 0 ? 0 : s, t, p);
}

double SteinhartHart3(double a, double b, double c, double r)
{
    if (!(r > 0))
        return kNaN;
    const double l = std::log(r);
    return DivideOrNaN(1, a + b * l + c * l * l * l) - 273.15;
}

double SteinhartHart4(double a, double b, double c, double d, double r)
{
    if (!(r > 0))
        return kNaN;
    const double l = std::log(r);
    return DivideOrNaN(1, a + l * (b + l * (c + l * d))) - 273.15;
}
