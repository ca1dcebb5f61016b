# Spreads of the weight per sample for AnalysisRun.SpreadsBySampleOfValuesFarFromZero,
# worked exactly in fractions (no packages): by effort the ratio estimator's
# sqrt(sum((x - r y)^2) / (n - 1)) / mean(y) with r = sum(x) / sum(y), by
# samples the sample SD (Python's statistics.stdev on the same values).
# x is a sample's weight in the cell (0 where the cell's species was not
# caught), y the sample's effort (its duration).
from fractions import Fraction as F
import math
import statistics

# Weight of each caught record: its sample's effort times (offset + step),
# so that by effort the values lie far from 0 against their spread.
steps = {1: 1, 2: 3, 3: 0, 4: 2, 5: 0, 7: 4, 8: 1, 9: 2}
samples = [  # (effort, {record: (species, mesh)})
    (1, {1: ("12", 50), 2: ("12", 50), 3: ("45", 50)}),
    (2, {4: ("12", 60), 5: ("45", 60)}),
    (1, {}),  # the empty catch, mesh 50
    (4, {7: ("12", 60), 8: ("45", 60)}),
    (3, {9: ("45", 60)}),
]
meshes = [50, 60, 50, 60, 60]


def cell(offset, species, mesh):
    xs, ys = [], []
    for (effort, records), m in zip(samples, meshes):
        if mesh and m != mesh:
            continue
        xs.append(sum((effort * (F(offset) + steps[r]) for r, (s, _) in records.items() if not species or s == species), F(0)))
        ys.append(F(effort))
    n = len(xs)
    r = sum(xs) / sum(ys)
    byEffort = math.sqrt(sum((x - r * y) ** 2 for x, y in zip(xs, ys)) / (n - 1)) / float(sum(ys) / n)
    mean = sum(xs) / n
    bySamples = math.sqrt(sum((x - mean) ** 2 for x in xs) / (n - 1))
    if offset == 0:
        assert abs(bySamples - statistics.stdev([float(x) for x in xs])) <= 1e-12 * bySamples
    return byEffort, bySamples


for offset in (0, 10**6, 10**8, 10**10):
    for species, mesh in (("45", 60), ("12", 60), ("12", 50), ("", 0)):
        e, s = cell(offset, species, mesh)
        print("%g %s x %s: by effort %.17g  by samples %.17g" % (offset, species or "total", mesh or "total", e, s))
