#pragma once

// The von Bertalanffy growth curve, times in years.  Exponentials and
// logarithms are SafeExp and SafeLn in base e; 2 pi is 6.28318530717958.
// A division by K = 0 or Linf = 0 gives NaN.

// The seasonal curve (Somers 1988):
//   Linf (1 - exp(-(K (t - t0) + S(t) - S(t0)))),
//   S(u) = C K / (2 pi) sin(2 pi (u - wp + 0.5)),
// so that the length at t0 is 0 for every C; without S when c = 0.
double VBGFLength(double t, double linf, double k, double t0, double c, double wp);
// The t0 of the curve that passes through length l at time t (the exact
// inverse of VBGFLength): the root of K t0 + S(t0) = K t + S(t) + ln(1 -
// l/Linf), which for c = 0 is t + ln(1 - l/Linf) / K.  With |C| <= 1 the
// left side rises with t0 and the root is unique.
double VBGFT0(double l, double t, double linf, double k, double c, double wp);
// The time to grow from l1 to l2: ln((Linf - l1) / (Linf - l2)) / K; 0 when
// l2 >= Linf or K <= 0.
double VBGFGrowthTime(double l1, double l2, double linf, double k);
// The time to reach 98 % of Linf plus half a year: -ln(0.02) / K + 0.5.
double VBGFLifeSpan(double linf, double k);
