# Least squares of ln W on ln L, as R's lm(log(W) ~ log(L)) gives them,
# for the fish of LengthWeightOfOwnFish.FishAtTheSmallestRoundedLengthCount:
# a = exp(intercept), b = slope.  Plain Python, no packages.
import math

L = [1.2, 1.2, 1.5, 1.7, 2.0, 2.3]
W = [0.016, 0.020, 0.040, 0.052, 0.095, 0.150]
x = [math.log(v) for v in L]
y = [math.log(v) for v in W]
n = len(x)
mx, my = sum(x) / n, sum(y) / n
sxx = sum((u - mx) ** 2 for u in x)
sxy = sum((u - mx) * (v - my) for u, v in zip(x, y))
b = sxy / sxx
a = math.exp(my - b * mx)
print("a = %.10g  b = %.10g  (all six)" % (a, b))
# Without the two fish of 1.2 cm, what the fit gave when the axis dropped them.
x4, y4 = x[2:], y[2:]
mx4, my4 = sum(x4) / 4, sum(y4) / 4
b4 = sum((u - mx4) * (v - my4) for u, v in zip(x4, y4)) / sum((u - mx4) ** 2 for u in x4)
print("a = %.10g  b = %.10g  (four)" % (math.exp(my4 - b4 * mx4), b4))
