"""An independent computation of a project's analysis with numpy and scipy.

Reads a JSON file {"objects": [...], "judges": [...], "choices": [[judge,
object, [points of each chosen level]], ...], "panels": {object: [[judge,
weight], ...]}, "rule": 1|2, "grades": k} and prints the figures as JSON, for
the tests to compare with the library's answers.  A judge's total of an
object is the sum of the points of the levels chosen for it.
"""
import json
import sys
from fractions import Fraction
from decimal import Decimal, ROUND_HALF_UP

import numpy as np
from scipy import stats


def main(path):
    data = json.load(open(path, encoding="utf-8"))
    objects, judges = data["objects"], data["judges"]
    table = {}
    for judge, obj, points in data["choices"]:
        table.setdefault(judge, {})[obj] = float(sum(Fraction(str(p)) for p in points))

    per_object = []
    for obj in objects:
        values = np.array([t[obj] for t in table.values() if obj in t], dtype=float)
        row = {"count": int(values.size)}
        if values.size:
            row.update(mean=float(values.mean()), lowest=float(values.min()), highest=float(values.max()),
                       range=float(np.ptp(values)))
        if values.size >= 2:
            sd = float(values.std(ddof=1))
            row["sd"] = sd
            if values.mean() != 0:
                row["cv"] = 100 * sd / abs(float(values.mean()))
        per_object.append(row)

    per_judge = []
    for judge in judges:
        own = table.get(judge, {})
        mine, others = [], []
        for obj, total in own.items():
            rest = [t[obj] for j, t in table.items() if j != judge and obj in t]
            if rest:
                mine.append(total)
                others.append(float(np.mean(rest)))
        row = {"objects": len(own)}
        if mine:
            row["difference"] = float(np.mean(np.array(mine) - np.array(others)))
            if len(mine) >= 2 and len(set(mine)) > 1 and len(set(others)) > 1:
                row["rho"] = float(stats.spearmanr(mine, others).correlation)
        per_judge.append(row)

    complete = [j for j in judges if all(o in table.get(j, {}) for o in objects)]
    w = None
    if len(complete) >= 2 and len(objects) >= 3:
        m, n = len(complete), len(objects)
        ranks = np.array([stats.rankdata([table[j][o] for o in objects]) for j in complete])
        s = float(((ranks.sum(axis=0) - m * (n + 1) / 2) ** 2).sum())
        ties = 0.0
        for j in complete:
            _, counts = np.unique([table[j][o] for o in objects], return_counts=True)
            ties += float((counts ** 3 - counts).sum())
        denominator = m * m * (n ** 3 - n) - m * ties
        if denominator > 0:
            w = 12 * s / denominator

    # Final scores by the summary's rules, in exact decimals, one decimal.
    finals = {}
    for obj in objects:
        panel = [(j, wt) for j, wt in data["panels"].get(str(obj), []) if obj in table.get(j, {})]
        if data["rule"] == 2 and panel:
            # The first highest and the first lowest other than it go.
            totals = [table[j][obj] for j, _ in panel]
            high, low = max(totals), min(totals)
            kept, high_gone, low_gone = [], False, False
            for p, t in zip(panel, totals):
                if t == high and not high_gone:
                    high_gone = True
                elif t == low and t != high and not low_gone:
                    low_gone = True
                else:
                    kept.append(p)
            panel = kept
        weight = sum(wt for _, wt in panel)
        if weight:
            exact = sum(Decimal(str(table[j][obj])) * wt for j, wt in panel) / Decimal(weight)
            finals[obj] = float(exact.quantize(Decimal("0.1"), rounding=ROUND_HALF_UP))
    # Edges exactly (fractions of the one-decimal final scores): a score on
    # an edge is in the higher grade.
    k = data["grades"]
    grades = {}
    if finals:
        exact = {o: Fraction(Decimal(str(f))) for o, f in finals.items()}
        low, high = min(exact.values()), max(exact.values())
        edges = [low + (high - low) * g / k for g in range(1, k)]
        for obj, score in exact.items():
            grades[str(obj)] = 1 + sum(1 for e in edges if score >= e)

    totals = {f"{j}/{o}": t for j, row in table.items() for o, t in row.items()}
    json.dump({"totals": totals, "objects": per_object, "judges": per_judge, "w": w, "complete": len(complete),
               "finals": {str(o): f for o, f in finals.items()}, "grades": grades}, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
