#!/usr/bin/env python3
"""Independent reference values for the trend tests in tests/charts.

Standard library only, written from the textbook formulas (least squares by
the normal equations, nonlinear least squares by Gauss-Newton with step
halving), never from the C++ code.  Run it to see the values the tests cite
beside the R values quoted in the tests.
"""
import math


def ols(x, y, w=None):
    """Weighted least-squares line by the normal equations: a, b, SSres, Sxx."""
    n = len(x)
    w = w or [1.0] * n
    sw = sum(w)
    mx = sum(wi * xi for wi, xi in zip(w, x)) / sw
    my = sum(wi * yi for wi, yi in zip(w, y)) / sw
    sxx = sum(wi * (xi - mx) ** 2 for wi, xi in zip(w, x))
    sxy = sum(wi * (xi - mx) * (yi - my) for wi, xi, yi in zip(w, x, y))
    b = sxy / sxx
    a = my - b * mx
    ssres = sum(wi * (yi - a - b * xi) ** 2 for wi, xi, yi in zip(w, x, y))
    return a, b, ssres, sxx


def t3_two_sided(t):
    """P(|T| > t), 3 degrees of freedom, closed form."""
    th = math.atan(t / math.sqrt(3))
    return 1 - 2 / math.pi * (th + math.sin(th) * math.cos(th))


def solve(a, b):
    n = len(a)
    m = [row[:] + [bb] for row, bb in zip(a, b)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[p] = m[p], m[c]
        for r in range(n):
            if r != c:
                f = m[r][c] / m[c][c]
                m[r] = [u - f * v for u, v in zip(m[r], m[c])]
    return [m[i][n] / m[i][i] for i in range(n)]


def gauss_newton(f, p, x, y, w=None, iterations=200):
    """Minimise sum w (y - f(p, x))^2 by Gauss-Newton with step halving and
    central-difference Jacobians relative to the parameter size."""
    w = w or [1.0] * len(x)

    def ssq(q):
        return sum(wi * (yi - f(q, xi)) ** 2 for wi, xi, yi in zip(w, x, y))

    for _ in range(iterations):
        r = [yi - f(p, xi) for xi, yi in zip(x, y)]
        jac = []
        for xi in x:
            row = []
            for j in range(len(p)):
                h = 1e-7 * max(abs(p[j]), 1.0)
                up = p[:]
                dn = p[:]
                up[j] += h
                dn[j] -= h
                row.append((f(up, xi) - f(dn, xi)) / (2 * h))
            jac.append(row)
        k = len(p)
        a = [[sum(wi * jr[i] * jr[j] for wi, jr in zip(w, jac)) for j in range(k)] for i in range(k)]
        g = [sum(wi * jr[i] * ri for wi, jr, ri in zip(w, jac, r)) for i in range(k)]
        step = solve(a, g)
        s0 = ssq(p)
        t = 1.0
        while t > 1e-12:
            q = [pi + t * si for pi, si in zip(p, step)]
            if ssq(q) <= s0:
                break
            t /= 2
        p = q
    return p, ssq(p)


def nelder_mead(f, x0, iterations=20000):
    """Minimise f by the Nelder-Mead simplex (reflection 1, expansion 2,
    contraction and shrink 1/2) from x0 with steps of 10 %."""
    n = len(x0)
    pts = [x0[:]]
    for i in range(n):
        q = x0[:]
        q[i] += 0.1 * max(abs(q[i]), 1)
        pts.append(q)
    vals = [f(p) for p in pts]
    for _ in range(iterations):
        order = sorted(range(n + 1), key=lambda i: vals[i])
        pts = [pts[i] for i in order]
        vals = [vals[i] for i in order]
        c = [sum(p[j] for p in pts[:-1]) / n for j in range(n)]
        r = [c[j] + (c[j] - pts[-1][j]) for j in range(n)]
        fr = f(r)
        if fr < vals[0]:
            e = [c[j] + 2 * (c[j] - pts[-1][j]) for j in range(n)]
            fe = f(e)
            pts[-1], vals[-1] = (e, fe) if fe < fr else (r, fr)
        elif fr < vals[-2]:
            pts[-1], vals[-1] = r, fr
        else:
            k = [c[j] + 0.5 * (pts[-1][j] - c[j]) for j in range(n)]
            fk = f(k)
            if fk < vals[-1]:
                pts[-1], vals[-1] = k, fk
            else:
                pts = [pts[0]] + [[pts[0][j] + 0.5 * (p[j] - pts[0][j]) for j in range(n)]
                                  for p in pts[1:]]
                vals = [f(p) for p in pts]
    i = min(range(n + 1), key=lambda i: vals[i])
    return pts[i], vals[i]


def report(name, *values):
    print(name, " ".join("%.9g" % v for v in values))


# --- linear, x = 1..5 ---
x = [1, 2, 3, 4, 5]
y = [2.1, 3.9, 6.2, 7.8, 10.1]
a, b, ssres, sxx = ols(x, y)
s2 = ssres / 3
seb = math.sqrt(s2 / sxx)
sst = sum((yi - sum(y) / 5) ** 2 for yi in y)
report("linear a b R2 s2 SEb", a, b, 1 - ssres / sst, s2, seb)
report("linear slope t against 2, P", abs(b - 2) / seb, t3_two_sided(abs(b - 2) / seb))
for x0 in (1, 3, 5):
    se_fit = math.sqrt(s2 * (1 / 5 + (x0 - 3) ** 2 / sxx))
    report("linear band at x, half width with t 3.18", x0, 3.18 * se_fit)

# --- power, raw-scale goodness of fit as the curve is measured ---
x = [10, 15, 20, 25, 30]
y = [12, 40, 95, 180, 310]
la, lb, lss, lsxx = ols([math.log(v) for v in x], [math.log(v) for v in y])
p1 = math.exp(la)
fit = [p1 * xi ** lb for xi in x]
ssres = sum((yi - fi) ** 2 for yi, fi in zip(y, fit))
ssreg = sum((fi - sum(y) / 5) ** 2 for fi in fit)
report("power p1 p2 SEb(log-log)", p1, lb, math.sqrt(lss / 3 / lsxx))
report("power raw R2 s2 F", ssreg / (ssreg + ssres), ssres / 3, ssreg / (ssres / 3))
report("power P = t3 tail of sqrt(F)", t3_two_sided(math.sqrt(ssreg / (ssres / 3))))

# --- exponential band on the log scale at x = 2 ---
x = [0, 1, 2, 3, 4]
y = [100, 62, 37, 23, 14]
la, lb, lss, lsxx = ols(x, [math.log(v) for v in y])
s2 = lss / 3
se_fit = math.sqrt(s2 * (1 / 5 + (2 - 2) ** 2 / lsxx))
report("exponential a b s2", math.exp(la), lb, s2)
report("exponential band at 2", math.exp(la + 2 * lb - 3.18 * se_fit), math.exp(la + 2 * lb + 3.18 * se_fit))


# --- logistic ---
def logistic(p, x):
    a = p[2] if len(p) > 2 else 1.0
    return a / (1 + math.exp(p[1] - p[0] * x))


x = [10, 15, 20, 25, 30, 35, 40, 45]
y = [.02, .05, .15, .45, .75, .92, .97, .99]
p, s = gauss_newton(logistic, [0.25, 4.375, 0.99], x, y)
fit = [logistic(p, xi) for xi in x]
ssreg = sum((fi - sum(y) / 8) ** 2 for fi in fit)
r2 = ssreg / (ssreg + s)
sxx = sum((xi - 27.5) ** 2 for xi in x)
report("logistic p SSQ", *p, s)
report("logistic s2 SEb R2adj(3 parameters)", s / 6, math.sqrt(s / 6 / sxx), 1 - 7 / 5 * (1 - r2))
p, s = gauss_newton(logistic, [0.25, 4.375], x, y)
report("logistic fixed asymptote 1", *p, s)
p, s = gauss_newton(logistic, [0.25, 4.375, 0.99], x, y, [50, 40, 60, 80, 70, 40, 30, 20])
report("logistic weighted by N", *p, s)


# --- standard normal on proportions ---
def normal(p, x):
    return max(math.exp(-(x - p[0]) ** 2 / (2 * p[1] ** 2)) / (p[1] * 2.5066), 1e-6)


y = [2, 8, 20, 35, 42, 33, 18, 7, 2]
total = sum(y)
for x in (list(range(20, 29)), list(range(-4, 5))):
    p, s = gauss_newton(normal, [sum(x) / 9, 2.0], x, [v / total for v in y])
    report("normal mean sd SSQ, scaled value at x[4]", *p, s, normal(p, x[4]) * total)

# --- weighted linear ---
a, b, _, _ = ols([1, 2, 3, 4, 5], [2.1, 3.9, 6.2, 7.8, 10.1], [10, 1, 1, 1, 10])
report("linear weighted by N", a, b)


# --- exponential decay by nonlinear least squares ---
def expo(p, x):
    return p[0] * math.exp(p[1] * x)


p, s = gauss_newton(expo, [100.316, -0.4923866], [0, 1, 2, 3, 4], [100, 62, 37, 23, 14])
report("exponential nls", *p, s)


# --- Steinhart-Hart temperatures from generating values ---
def sh3(a, b, c, r):
    ln = math.log(r)
    return 1 / (a + b * ln + c * ln ** 3) - 273.15


rs = [1000, 2000, 5000, 10000, 20000, 50000, 100000]
report("Steinhart-Hart 1 temperatures", *[sh3(0.0011, 0.00024, 1e-7, r) for r in rs])

# --- moving average, period 3 (trailing means) ---
y = [2, 4, 6, 8, 10, 12]
report("moving averages", *[sum(y[i - 2:i + 1]) / 3 for i in range(2, 6)])


# --- skewed normal on proportions, from the start values of the fit and
# from the points' moments (mean, SD, skewness g1 as g1 / sd^1.5); the
# smaller of the two minima.  From the fit's own start alone the simplex
# stops at a lower minimum (25.756, 2.866, 0.819, SSQ 9.32e-4).
# (Gauss-Newton stalls on the 1e-6 floor of the curve here; the simplex
# does not.)
def skewed(p, x):
    m, sd, sk = p
    d = x - m
    bell = math.exp(-d * d / (2 * sd * sd)) / (sd * 2.5066)
    return max(bell * (1 - math.sqrt(sd ** 3) * sk / 2 * (d / sd - d ** 3 / (3 * sd ** 3))), 1e-6)


x = list(range(20, 29))
y = [2, 8, 20, 35, 42, 33, 18, 7, 2]
proportions = [v / sum(y) for v in y]
mean = sum(xi * yi for xi, yi in zip(x, y)) / sum(y)
m2 = sum(yi * (xi - mean) ** 2 for xi, yi in zip(x, y)) / sum(y)
m3 = sum(yi * (xi - mean) ** 3 for xi, yi in zip(x, y)) / sum(y)
sd = math.sqrt(m2)
fits = [nelder_mead(lambda q: sum((yi - skewed(q, xi)) ** 2 for xi, yi in zip(x, proportions)), start)
        for start in ([24, math.sqrt(7.5), 1], [mean, sd, m3 / m2 ** 1.5 / sd ** 1.5])]
p, s = min(fits, key=lambda fit: fit[1])
report("skewed normal", *p, s)


# --- Steinhart-Hart 2 temperatures from generating values ---
def sh4(a, b, c, d, r):
    ln = math.log(r)
    return 1 / (a + b * ln + c * ln ** 2 + d * ln ** 3) - 273.15


report("Steinhart-Hart 2 temperatures", *[sh4(0.0012, 0.00022, 2e-6, 1.2e-7, r) for r in rs])
