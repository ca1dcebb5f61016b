#!/usr/bin/env python3
"""Writes the fixture survey: a gillnet survey of a small lake.

catch.txt    the catch records, TAB-delimited with a header row, in the
             Data table's field order; dates dd/mm/yyyy, '.' decimals,
             lengths in mm, weights in g
species.txt  Species Id, Latin name, Local name, a, b (W = a * L^b, L in cm)
gear.txt     Gear Id, Mesh Id, Gear name, Mesh label, Mesh size
station.txt  Station Id, Name, Short name, Latitude, N/S, Longitude, E/W

All UTF-8 with LF line ends.  The totals the tests assert are printed (and
kept in totals.txt).  Standard library only and a fixed seed: running it
again writes the same bytes.  Tests and later analyses rely on these
files: a change here means regenerating them and updating every test that
asserts the totals.
"""

import os
import random

SEED = 19990614
HERE = os.path.dirname(os.path.abspath(__file__))

# Id, Latin name, local name, a, b, mean length (mm), sd (mm), catch weight
SPECIES = [
    ("PERCH", "Perca fluviatilis", "Abbor", 0.0105, 3.12, 180, 50, 5),
    ("ROACH", "Rutilus rutilus", "Mort", 0.0098, 3.08, 160, 40, 5),
    ("PIKE", "Esox lucius", "Gjedde", 0.0052, 3.10, 450, 120, 1),
    ("BREAM", "Abramis brama", "Brasme", 0.0085, 3.18, 280, 80, 2),
    ("RUFFE", "Gymnocephalus cernua", "Hork", 0.0120, 3.05, 100, 20, 2),
]

# Mesh Id, label, size (mm knot to knot)
MESHES = [(1, "10", 10.0), (2, "12.5", 12.5), (3, "16", 16.0), (4, "19.5", 19.5),
          (5, "24", 24.0), (6, "29", 29.0), (7, "35", 35.0), (8, "43", 43.0)]

# Id, name, short name, latitude, N/S, longitude, E/W, setting type, stratum
STATIONS = [
    (1, "North Bay", "NB", 60.5, "N", 10.2, "E", 1, 1),
    (2, "Sjøvik", "SJ", 60.4, "N", 10.3, "E", 1, 2),
    (3, "Deep Point", "DP", 60.3, "N", 10.1, "E", 2, 2),
    (4, "South Reed", "SR", 60.2, "N", 10.2, "E", 1, 1),
]

# Date (day, month, year), stations set that night, duration (hours)
SETTINGS = [
    ((12, 6, 1999), [1, 2], 12.0),
    ((13, 6, 1999), [3, 4], 12.0),
    ((24, 8, 1999), [1, 2, 3, 4], 14.0),
]

HEADER = ["Date", "Station", "Species", "Gear", "Mesh", "Relative effort", "Duration",
          "Setting type", "Number", "Length", "Weight", "Sex", "Gonadal stage", "Stratum", "Rank"]


def write(name, lines):
    with open(os.path.join(HERE, name), "w", encoding="utf-8", newline="\n") as f:
        for line in lines:
            f.write("\t".join(line) + "\n")


def fish_of_sample(rng, mesh_size):
    """The fish of one net panel: how many depends on the mesh."""
    count = max(0, int(rng.gauss(7.5 - abs(mesh_size - 20.0) / 6.0, 3.0)))
    if rng.random() < 0.06:
        count = 0
    weights = [s[7] for s in SPECIES]
    fish = []
    for _ in range(count):
        sp = rng.choices(SPECIES, weights=weights)[0]
        length = max(40.0, rng.gauss(sp[5], sp[6]))
        fish.append((sp, round(length * 2) / 2))
    return fish


def main():
    rng = random.Random(SEED)
    rows = []
    samples = 0
    for (day, month, year), stations, duration in SETTINGS:
        date = "%02d/%02d/%04d" % (day, month, year)
        for station_id in stations:
            station = STATIONS[station_id - 1]
            for mesh_id, _, mesh_size in MESHES:
                samples += 1
                sample = [date, str(station_id)]
                effort = ["G", str(mesh_id), "1.0", "%.1f" % duration, str(station[7])]
                tail = [str(station[8]), "0"]
                fish = fish_of_sample(rng, mesh_size)
                if not fish:
                    # An empty catch: one record with the unknown species.
                    rows.append(sample[:1] + [sample[1], "0"] + effort + ["0", "", "", "", ""] + tail)
                    continue
                fish.sort(key=lambda f: (f[0][0], f[1]))
                for sp, length in fish:
                    number = 1
                    weight = sp[3] * (length / 10.0) ** sp[4] * rng.lognormvariate(0.0, 0.08)
                    weight_text = "%.1f" % weight
                    sex = rng.choice(["F", "M"])
                    stage = str(rng.randint(1, 5))
                    if rng.random() < 0.08:
                        # Not weighed in the field.
                        weight_text = ""
                    if length < 90 and rng.random() < 0.3:
                        # Small fish counted together, not weighed or sexed.
                        number = rng.randint(2, 6)
                        weight_text, sex, stage = "", "", ""
                    rows.append(sample[:1] + [sample[1], sp[0]] + effort +
                                [str(number), "%.1f" % length, weight_text, sex, stage] + tail)

    write("catch.txt", [HEADER] + rows)
    write("species.txt", [["Species Id", "Latin name", "Local name", "a", "b"]] +
          [[s[0], s[1], s[2], "%.4f" % s[3], "%.2f" % s[4]] for s in SPECIES])
    write("gear.txt", [["Gear Id", "Mesh Id", "Gear name", "Mesh label", "Mesh size"]] +
          [["G", str(m[0]), "Gillnet", m[1], "%.1f" % m[2]] for m in MESHES])
    write("station.txt", [["Station Id", "Name", "Short name", "Latitude", "N/S", "Longitude", "E/W"]] +
          [[str(s[0]), s[1], s[2], "%.1f" % s[3], s[4], "%.1f" % s[5], s[6]] for s in STATIONS])

    per_species = {}
    for r in rows:
        per_species[r[2]] = per_species.get(r[2], 0) + 1
    totals = [
        "records %d" % len(rows),
        "number sum %d" % sum(int(r[8]) for r in rows),
        "records per species " + " ".join("%s %d" % (k, per_species[k]) for k in sorted(per_species)),
        "empty-catch records %d" % per_species.get("0", 0),
        "empty weights %d" % sum(1 for r in rows if r[10] == ""),
        "samples %d" % samples,
    ]
    with open(os.path.join(HERE, "totals.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(totals) + "\n")
    print("\n".join(totals))


if __name__ == "__main__":
    main()
