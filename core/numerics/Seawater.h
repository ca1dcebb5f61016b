#pragma once

// Seawater and instrument formulas: practical salinity (PSS-78, UNESCO
// 1983) from conductivity and back, the speed of sound, and thermistor
// temperatures.  Conductivity in mS/cm, temperature in degrees Celsius,
// pressure in decibars.  Sentinels: -99 (input too small, unknown kind,
// temperature factor not positive), 99 (arithmetic failure in the
// cell-corrected kinds), 0 (conductivity or salinity below 0.01 in the
// cell-corrected kinds).

// The conductivity of seawater of salinity 35 at 15 degrees and pressure 0.
inline constexpr double kStandardConductivity = 42.914;

// By kind: 0 salinity from conductivity (-99 for value <= 0.0005),
// 1 conductivity from salinity (-99 for value <= 0.2), 2 conductivity from
// salinity with cell correction, 3 SalinityFromConductivityCell,
// 4 SalinityFromConductivity, 5 SoundSpeedUNESCO, 6 SoundSpeedITS90,
// 7 SoundSpeedUNESCONonNegative (value the salinity for 5 to 7); any other
// kind -99.
double SalinityConductivity(int kind, double value, double t, double p);
// PSS-78 with R = c / 42.914; -99 when c <= 0.0005.
double SalinityFromConductivity(double c, double t, double p);
// PSS-78 with its own guards: 0 when c <= 0, -99 when 1 + 0.0162 (t - 15)
// <= 0.
double PracticalSalinity(double c, double t, double p);
// PSS-78 with R = c / 42.914 * (1 - (t - 15) * 6.5e-6 + p * 1.5e-8): the
// cell's thermal and pressure correction; 0 when c < 0.01, 99 when the
// result is not finite.
double SalinityFromConductivityCell(double t, double c, double p);

// Speed of sound in m/s by the UNESCO 1983 equation (Chen and Millero).
double SoundSpeedUNESCO(double s, double t, double p);
// The same with the coefficients revised for ITS-90 (Wong and Zhu 1995).
double SoundSpeedITS90(double s, double t, double p);
// SoundSpeedUNESCO with a negative salinity taken as 0.
double SoundSpeedUNESCONonNegative(double s, double t, double p);

// Steinhart-Hart thermistor temperature in degrees Celsius from the
// resistance r: 1/(a + b ln r + c (ln r)^3) - 273.15; NaN when r <= 0.
double SteinhartHart3(double a, double b, double c, double r);
// 1/(a + b ln r + c (ln r)^2 + d (ln r)^3) - 273.15; NaN when r <= 0.
double SteinhartHart4(double a, double b, double c, double d, double r);
