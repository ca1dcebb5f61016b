# Generated work files on which the explore phase's skewed normal must end at
# its least-squares minimum, and that minimum, found independently: plain
# Nelder-Mead from 60 seeded random starts, each restarted until it stops
# moving, the best kept.  The curve is the program's skewed normal,
#   exp(-d^2 / (2 sd^2)) / (sd 2.5066) (1 - sqrt(sd^3) skew / 2 (d/sd - d^3 / (3 sd^3))),
# d = l - mean, floored at 1e-6, fitted to catch / (total x class width) at
# the class midpoints (sum of squares, unweighted; sd <= 0 is refused, and
# so is a mean outside the classes that caught fish: the cubic factor has
# lower minima there, curves that rise again where nothing was caught).
#   python3 tests/selectivity/reference/explore_starts.py
import math
import random

STARTS = 60


def lengths(seed, shape, fish):
    rng = random.Random(seed)
    out = []
    for _ in range(fish):
        if shape == "normal":
            x = rng.gauss(25, 2.5)
        elif shape == "skewed":
            x = 18 + rng.gammavariate(2.0, 3.0)
        else:  # two close modes
            x = rng.gauss(22, 1.8) if rng.random() < 0.6 else rng.gauss(28, 1.8)
        out.append(x)
    return out


def work_file(gears, width):
    """The catch rows of one work file: every gear over the classes any gear caught."""
    samples = [lengths(*g) for g in gears]
    low = min(int(math.floor(min(s) / width)) for s in samples)
    high = max(int(math.floor(max(s) / width)) for s in samples)
    classes = [k * width for k in range(low, high + 1)]
    table = []
    for s in samples:
        n = [0] * len(classes)
        for x in s:
            n[int(math.floor(x / width)) - low] += 1
        table.append(n)
    return classes, table


def curve(p, x):
    mean, sd, skew = p
    d = x - mean
    sd3 = sd ** 3
    bell = math.exp(-d * d / (2 * sd * sd)) / (sd * 2.5066)
    factor = 1 - math.sqrt(sd3) * skew / 2 * (d / sd - d ** 3 / (3 * sd3))
    return max(bell * factor, 1e-6)


def ssq(p, xs, ys, caught):
    if p[1] <= 0 or not caught[0] <= p[0] <= caught[1]:
        return 1e10
    return sum((y - curve(p, x)) ** 2 for x, y in zip(xs, ys))


def nelder_mead(f, start, steps, tol=1e-15, cap=4000):
    pts = [list(start)]
    for i, s in enumerate(steps):
        q = list(start)
        q[i] += s
        pts.append(q)
    vals = [f(p) for p in pts]
    for _ in range(cap):
        order = sorted(range(len(pts)), key=lambda i: vals[i])
        pts = [pts[i] for i in order]
        vals = [vals[i] for i in order]
        if abs(vals[-1] - vals[0]) <= tol * (abs(vals[0]) + 1e-30):
            break
        k = len(start)
        centre = [sum(p[j] for p in pts[:-1]) / k for j in range(k)]
        worst = pts[-1]
        refl = [c + (c - w) for c, w in zip(centre, worst)]
        fr = f(refl)
        if fr < vals[0]:
            exp = [c + 2 * (c - w) for c, w in zip(centre, worst)]
            fe = f(exp)
            pts[-1], vals[-1] = (exp, fe) if fe < fr else (refl, fr)
        elif fr < vals[-2]:
            pts[-1], vals[-1] = refl, fr
        else:
            con = [c + 0.5 * (w - c) for c, w in zip(centre, worst)]
            fc = f(con)
            if fc < vals[-1]:
                pts[-1], vals[-1] = con, fc
            else:
                best = pts[0]
                pts = [best] + [[b + 0.5 * (p[j] - b) for j, b in enumerate(best)] for p in pts[1:]]
                vals = [vals[0]] + [f(p) for p in pts[1:]]
    return pts[0], vals[0]


def best_fit(classes, n, width):
    xs = [c + width / 2 for c in classes]
    total = sum(n)
    ys = [v / (total * width) for v in n]
    caught = [x for x, v in zip(xs, n) if v > 0]
    caught = (caught[0], caught[-1])
    f = lambda p: ssq(p, xs, ys, caught)
    rng = random.Random(1)
    best = None
    for _ in range(STARTS):
        p = [rng.uniform(*caught), rng.uniform(0.5, (xs[-1] - xs[0]) / 2 + 0.5), rng.uniform(-1, 1)]
        v = f(p)
        for _ in range(8):
            p, nv = nelder_mead(f, p, [0.5, 0.3, 0.05])
            if nv >= v * (1 - 1e-14):
                v = nv
                break
            v = nv
        if best is None or v < best[1]:
            best = (p, v)
    return best


# Two work files, classes of 1 and of 2 cm, each with a normal-shaped, a
# skewed and a bi-modal gear: (seed, shape, fish).
FILES = [(1, [(11, "normal", 3268), (13, "skewed", 1500), (15, "bimodal", 2000)]),
         (2, [(12, "normal", 900), (14, "skewed", 700), (16, "bimodal", 1200)])]

if __name__ == "__main__":
    for width, gears in FILES:
        classes, table = work_file(gears, width)
        print("width", width, "classes", classes[0], "..", classes[-1])
        for g, n in zip(gears, table):
            p, v = best_fit(classes, n, width)
            print("  ", g, "catches {" + ", ".join(str(c) for c in n) + "}")
            print("     minimum %.7f %.7f %.7f SSQ %.7g" % (p[0], p[1], p[2], v))
