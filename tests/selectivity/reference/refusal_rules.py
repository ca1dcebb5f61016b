# The ends of a fit that the engine refuses as no maximum, worked out apart
# from the engine for the hand-set estimates of
# SelectivityEstimation.EachRefusalRuleOnBothSidesOfItsThreshold: in 50-digit
# decimals, each case's log-likelihood against that of equal selectivity
# (one curve value for every gear: every fish counts 1 / the intensities'
# sum), the share of each class with a catch that its likeliest gear is
# fitted, and every curve's mode and spread against the lengths caught.
# It prints the estimates the test sets (the spreads found here by
# bisection) and, per case, the figures each rule looks at.
#   python3 tests/selectivity/reference/refusal_rules.py
from decimal import Decimal as D, getcontext

getcontext().prec = 50

TWO_MESH = ([16, 18, 20, 22, 24, 26, 28], [5, 6],
            [[2, 10, 25, 30, 18, 6, 2], [1, 3, 10, 22, 28, 20, 8]])
APART = ([16, 18, 20, 22, 24, 26, 28, 30, 32], [4, 8],
         [[10, 0, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, 0, 10]])
SHARED = ([16, 18, 20], [4, 5], [[10, 5, 0], [0, 5, 10]])
LOW_MODES = ([16, 18, 20, 22, 24, 26, 28], [5, 6],
             [[3, 1, 1, 0, 0, 0, 0], [47, 49, 49, 50, 50, 50, 50]])
SAME = ([16, 18, 20, 22, 24, 26, 28], [5, 6, 7], [[2, 10, 25, 30, 18, 6, 2]] * 3)


def normal_location(l, m, p):
    d = l - abs(p[0]) * m
    return (-(d * d) / (2 * p[1] * p[1])).exp()


def normal_scale(l, m, p):
    d = l - abs(p[0]) * m
    return (-(d * d) / (2 * (p[1] * m) ** 2)).exp()


def gamma(l, m, p):
    a = abs(p[1] - 1)
    k = abs(p[0])
    return (a * (l / (a * k * m)).ln() + a - l / (k * m)).exp()


def bimodal(l, m, p):
    return normal_scale(l, m, p[0:2]) + abs(p[4]) * normal_scale(l, m, p[2:4])


def peaks(curve, sizes, p):
    """(mode, spread) of every component on every gear."""
    if curve is bimodal:
        return [(abs(p[0]) * m, p[1] * m) for m in sizes] + [(abs(p[2]) * m, p[3] * m) for m in sizes]
    if curve is normal_location:
        return [(abs(p[0]) * m, p[1]) for m in sizes]
    if curve is normal_scale:
        return [(abs(p[0]) * m, p[1] * m) for m in sizes]
    return [(m * (p[1] - 1) * p[0], p[1].sqrt() * m * p[0]) for m in sizes]


def figures(data, curve, p):
    mids, sizes, catches = data
    mids = [D(l) for l in mids]
    sizes = [D(m) for m in sizes]
    ll = D(0)
    caught = D(0)
    least_share = D(1)
    for i, l in enumerate(mids):
        r = [curve(l, m, p) for m in sizes]
        s = sum(r)
        n = [catches[j][i] for j in range(len(sizes))]
        if sum(n) == 0:
            continue
        least_share = min(least_share, max(r) / s)
        for j, nj in enumerate(n):
            if nj:
                ll += nj * (r[j] / s).ln()
                caught += nj
    flat = caught * (D(1) / len(sizes)).ln()
    low = min(l for i, l in enumerate(mids) if any(c[i] for c in catches))
    high = max(l for i, l in enumerate(mids) if any(c[i] for c in catches))
    width = mids[1] - mids[0]
    return {"ll": ll, "flat": flat, "rise": (ll - flat) / abs(flat), "least share": least_share,
            "low": low, "high": high, "width": width, "peaks": peaks(curve, sizes, p)}


def reason(data, curve, p):
    """The first rule that refuses, in the engine's order."""
    if curve is gamma and p[1] <= 1:
        return "GammaAlphaAtOrBelowOne"
    f = figures(data, curve, p)
    if f["rise"] <= D("1e-9"):
        return "NoBetterThanEqualSelectivity"
    reach = 10 * max(f["high"] - f["low"], f["width"])
    if any(not (f["low"] - reach <= mode <= f["high"] + reach and abs(s) <= reach) for mode, s in f["peaks"]):
        return "FarBeyondTheCaughtLengths"
    if f["least share"] >= 1 - D("1e-6"):
        return "CurvesSeparateTheCatches"
    half = f["width"] / 2
    if not any(f["low"] - half - 3 * abs(s) <= mode <= f["high"] + half + 3 * abs(s) for mode, s in f["peaks"]):
        return "ModesOutsideTheCaughtLengths"
    components = 2 if curve is bimodal else 1
    gears = len(f["peaks"]) // components
    for c in range(components):
        if all(abs(s) < f["width"] / 4 for _, s in f["peaks"][c * gears:(c + 1) * gears]):
            return "SpreadBelowTheClassWidth"
    return "None"


def sigma_for_rise(target):
    """The normal-location spread at k 4.2 on the two meshes whose likelihood
    rises above equal selectivity by Target of it: the rise falls as the
    spread grows."""
    lo, hi = D(100), D(10) ** 8
    for _ in range(200):
        mid = (lo + hi) / 2
        if figures(TWO_MESH, normal_location, [D("4.2"), mid])["rise"] > target:
            lo = mid
        else:
            hi = mid
    return lo


def sigma_for_share(eps):
    """The normal-location spread at k 4 on the meshes 4 and 8 whose other
    gear is fitted Eps of the catch at 16 and at 32: ln((1 - eps) / eps) =
    16^2 / (2 sigma^2)."""
    return (D(128) / ((1 - eps) / eps).ln()).sqrt()


def main():
    flat_low = sigma_for_rise(D("0.5e-9"))
    flat_high = sigma_for_rise(D("2e-9"))
    share_low = sigma_for_share(D("1e-5"))
    share_high = sigma_for_share(D("1e-7"))
    print("flat at 4.2: sigma %.12f (rise 0.5e-9), %.12f (rise 2e-9)" % (flat_low, flat_high))
    print("shares 1 - 1e-5: sigma %.15f; 1 - 1e-7: sigma %.15f" % (share_low, share_high))
    # Rounded as the test writes them.
    flat_low, flat_high = D("%.6f" % flat_low), D("%.6f" % flat_high)
    share_low, share_high = D("%.12f" % share_low), D("%.12f" % share_high)
    cases = [
        ("the fit", TWO_MESH, normal_scale, ["4.203665", "0.675591"]),
        ("gamma alpha 0.99", TWO_MESH, gamma, ["400", "0.99"]),
        ("gamma alpha 1.01", TWO_MESH, gamma, ["400", "1.01"]),
        ("rise 0.5e-9", TWO_MESH, normal_location, ["4.2", flat_low]),
        ("rise 2e-9", TWO_MESH, normal_location, ["4.2", flat_high]),
        ("below equal selectivity", SAME, bimodal, ["0", "2.32793", "6.06654", "7.35793", "4.62702"]),
        ("9.9 ranges beyond", TWO_MESH, bimodal, ["4.203665", "0.675591", str(D("146.8") / 6), "0.5", "0.25"]),
        ("10.1 ranges beyond", TWO_MESH, bimodal, ["4.203665", "0.675591", str(D("149.2") / 6), "0.5", "0.25"]),
        ("share 1 - 1e-5", APART, normal_location, ["4", share_low]),
        ("share 1 - 1e-7", APART, normal_location, ["4", share_high]),
        ("modes 2.9 spreads below", LOW_MODES, normal_location, [str(D("9.2") / 6), "2"]),
        ("modes 3.1 spreads below", LOW_MODES, normal_location, [str(D("8.8") / 6), "2"]),
        ("spread 0.51 of 0.5", SHARED, normal_scale, ["4.05", "0.102"]),
        ("spread 0.49 of 0.5", SHARED, normal_scale, ["4.05", "0.098"]),
    ]
    for name, data, curve, p in cases:
        p = [D(x) for x in p]
        f = figures(data, curve, p)
        nearest = min(
            (min(abs(mode - (f["low"] - f["width"] / 2)), abs(mode - (f["high"] + f["width"] / 2))) / abs(s)
             for mode, s in f["peaks"] if s),
            default=0)
        print("%-26s ll %.9f flat %.9f rise %.3e least share 1 - %.3e nearest mode %.3f spreads; %s"
              % (name, f["ll"], f["flat"], f["rise"], 1 - f["least share"], nearest, reason(data, curve, p)))


if __name__ == "__main__":
    main()
