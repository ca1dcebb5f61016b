# Generated bi-modal catches with two close modes, and the maximum of their
# bi-modal SELECT likelihood found independently: plain Nelder-Mead (the one
# of explore_starts.py beside this script) from 200
# seeded random starts, each restarted until it stops rising, the best kept.
# The model is the engine's: r = r1 + |w| r2 with two normal-scale curves
#   r_a(l, m) = exp(-(l - |k_a| m)^2 / (2 (k_b m)^2)),
# LL = sum over cells with a catch of n ln(r / S), S the sum of r over the
# meshes of the class (all intensities 1).
#   python3 tests/selectivity/reference/bimodal_close_modes.py
import math
import random

from explore_starts import nelder_mead

MESHES = [4.0, 4.5, 5.0, 5.5, 6.0]
LENGTHS = [10.5 + i for i in range(30)]  # classes 10..39 of width 1


def poisson(rng, mu):
    # Knuth's product of uniforms; mu stays below 40 here.
    limit, k, p = math.exp(-mu), 0, 1.0
    while True:
        p *= rng.random()
        if p <= limit:
            return k
        k += 1


def curve(p, l, m):
    k1, k2, k3, k4, w = p
    r1 = math.exp(-(l - abs(k1) * m) ** 2 / (2 * (k2 * m) ** 2))
    r2 = math.exp(-(l - abs(k3) * m) ** 2 / (2 * (k4 * m) ** 2))
    return r1 + abs(w) * r2


def catches(seed, truth):
    rng = random.Random(seed)
    return [[poisson(rng, 40 * math.exp(-(l - 24) ** 2 / 72) * curve(truth, l, m) / (1 + abs(truth[4])))
             for l in LENGTHS] for m in MESHES]


def loglik(p, n):
    if p[1] == 0 or p[3] == 0:
        return -1e300
    try:
        r = [[curve(p, l, m) for l in LENGTHS] for m in MESHES]
        total = 0.0
        for i in range(len(LENGTHS)):
            s = sum(r[j][i] for j in range(len(MESHES)))
            for j in range(len(MESHES)):
                if n[j][i] > 0:
                    total += n[j][i] * math.log(r[j][i] / s)
        return total
    except (ValueError, ZeroDivisionError, OverflowError):
        return -1e300


def best_fit(n):
    f = lambda p: -loglik(p, n)
    rng = random.Random(2)
    best = None
    for _ in range(200):
        p = [rng.uniform(3, 7), rng.uniform(0.05, 1), rng.uniform(3, 7), rng.uniform(0.05, 1), rng.uniform(0, 2)]
        v = f(p)
        for _ in range(6):
            p, nv = nelder_mead(f, p, [0.2, 0.05, 0.2, 0.05, 0.1], tol=1e-13, cap=6000)
            if nv >= v - 1e-10:
                v = nv
                break
            v = nv
        if best is None or v < best[1]:
            best = (p, v)
    p = [abs(x) for x in best[0]]
    if p[0] > p[2]:  # the smaller mode first, as the engine reports
        p = [p[2], p[3], p[0], p[1], 1 / p[4]]
    return p, -best[1]


# (seed, k1, k2, k3, k4, w): modes one spread apart or less.
CASES = [(21, (4.4, 0.40, 5.0, 0.30, 0.5)), (22, (4.6, 0.30, 5.1, 0.45, 0.8))]

if __name__ == "__main__":
    for seed, truth in CASES:
        n = catches(seed, truth)
        p, ll = best_fit(n)
        print("seed", seed, "truth", truth)
        for row in n:
            print("  {" + ", ".join(str(v) for v in row) + "},")
        print("  maximum", " ".join("%.6f" % v for v in p), "LL %.8f" % ll)
