/*
 * Reads and rewrites entries of the judge assignment list, each "object=judges", where judges are
 * "name|id|weight" pieces joined by commas, or "0" for none. Lookups compare the trimmed text
 * before the first '='. Every edit rebuilds the whole entry as object, '=' and the joined judges,
 * so an entry left with no judges becomes "object=0". The weight checks defer to the statistics
 * library.
 */
#include "assign_list.h"

#include "Public_s.h"
#include "stats/figures.h"

#include <algorithm>

namespace AssignList {

QString objectOf(const QString& entry)
{
    // section(0, 0) takes the text before the first '='; an entry with no '=' is its own object.
    return Public_s::Trimmed(entry.section(QLatin1Char('='), 0, 0));
}

QString judgesOf(const QString& entry)
{
    // Everything after the first '=' is the judges part; an entry without '=' yields an empty
    // part.
    return Public_s::Trimmed(entry.section(QLatin1Char('='), 1));
}

bool hasJudges(const QString& entry)
{
    const QString part = judgesOf(entry);
    // An empty part and "0" both mean no judges.
    return !part.isEmpty() && part != QLatin1String("0");
}

QList<Judge> judges(const QString& entry)
{
    QList<Judge> out;
    if (!hasJudges(entry))
        return out;
    for (const QString& piece : Public_s::Split_text(judgesOf(entry), QLatin1Char(','))) {
        const QStringList parts = Public_s::Split_text(piece, QLatin1Char('|'));
        Judge judge;
        // Missing fields come back empty: the piece "Ann|7" gives id "7" and an empty weight.
        judge.name = parts.value(0);
        judge.id = Public_s::Trimmed(parts.value(1));
        judge.weight = Public_s::Trimmed(parts.value(2));
        out.append(judge);
    }
    return out;
}

QString joined(const QList<Judge>& list)
{
    QStringList pieces;
    for (const Judge& judge : list)
        pieces.append(judge.name + QLatin1Char('|') + judge.id + QLatin1Char('|') + judge.weight);
    return pieces.isEmpty() ? QStringLiteral("0") : pieces.join(QLatin1Char(','));
}

int indexOf(const QStringList& list, const QString& object)
{
    const QString wanted = Public_s::Trimmed(object);
    for (int i = 0; i < list.size(); ++i)
        if (objectOf(list[i]) == wanted)
            return i;
    return -1;
}

void addJudge(QStringList& list, const QString& object, const QString& name, const QString& judgeId)
{
    const int at = indexOf(list, object);
    // An object with no entry in the list is left alone.
    if (at < 0)
        return;
    QList<Judge> current = judges(list[at]);
    for (const Judge& judge : current)
        if (judge.id == Public_s::Trimmed(judgeId))
            return;
    current.append({name, Public_s::Trimmed(judgeId), QStringLiteral("0")});
    list[at] = objectOf(list[at]) + QLatin1Char('=') + joined(current);
}

namespace {

// The object's judges but this one, in reverse order.
QList<Judge> othersReversed(const QString& entry, const QString& judgeId)
{
    QList<Judge> others;
    for (const Judge& judge : judges(entry))
        if (judge.id != Public_s::Trimmed(judgeId))
            others.prepend(judge);
    return others;
}

} // namespace

void removeJudge(QStringList& list, const QString& object, const QString& judgeId)
{
    const int at = indexOf(list, object);
    if (at >= 0)
        list[at] = objectOf(list[at]) + QLatin1Char('=') + joined(othersReversed(list[at], judgeId));
}

void setWeight(QStringList& list, const QStringList& objects, const Judge& judge)
{
    QString reference;
    for (const QString& object : objects) {
        const int at = indexOf(list, object);
        if (at >= 0 && hasJudges(list[at])) {
            reference = list[at];
            break;
        }
    }
    // Without any selected object that has judges, nothing changes.
    if (reference.isEmpty())
        return;
    // The first object's judges become the template: with A|1|40,B|2|60 and judge 2 at weight 50,
    // the result is A|1|40,B|2|50.
    QList<Judge> result = othersReversed(reference, judge.id);
    result.append(judge);
    const QString text = joined(result);
    for (const QString& object : objects) {
        const int at = indexOf(list, object);
        // Objects without judges stay untouched, while every other selected object gets this same
        // list in place of its own.
        if (at >= 0 && hasJudges(list[at]))
            list[at] = objectOf(list[at]) + QLatin1Char('=') + text;
    }
}

QList<Judge> commonJudges(const QStringList& list, const QStringList& objects)
{
    QList<Judge> reference;
    bool found = false;
    for (const QString& object : objects) {
        const int at = indexOf(list, object);
        // Absent objects and objects without judges are skipped; the first one with judges becomes
        // the reference.
        if (at < 0 || !hasJudges(list[at]))
            continue;
        const QList<Judge> these = judges(list[at]);
        if (!found) {
            reference = these;
            found = true;
            continue;
        }
        if (these.size() != reference.size())
            return {};
        for (const Judge& judge : reference) {
            const bool same = std::any_of(these.begin(), these.end(), [&](const Judge& other) {
                // Two judges match only when their ids are equal and both weights are valid and
                // equal as numbers, so a single invalid weight breaks the match once a second
                // object is compared.
                return other.id == judge.id && isWeight(other.weight) && isWeight(judge.weight) &&
                       other.weight.toInt() == judge.weight.toInt();
            });
            if (!same)
                return {};
        }
    }
    // With only one object that has judges, its list is returned unchecked; with none, the result
    // is empty.
    return reference;
}

bool isWeight(const QString& text)
{
    return rw::stats::judgeWeight(Public_s::Trimmed(text).toStdString()).has_value();
}

QString firstWithoutJudges(const QStringList& list)
{
    for (const QString& entry : list)
        if (!hasJudges(entry))
            return objectOf(entry);
    return QString();
}

QString firstWithWrongWeights(const QStringList& list)
{
    for (const QString& entry : list) {
        std::vector<int> weights;
        bool whole = true;
        for (const Judge& judge : judges(entry)) {
            const auto weight = rw::stats::judgeWeight(Public_s::Trimmed(judge.weight).toStdString());
            whole = whole && weight.has_value();
            // An unparsable weight adds 0 to the vector, but the whole flag still marks the object
            // as wrong.
            weights.push_back(weight.value_or(0));
        }
        if (!whole || !rw::stats::weightsComplete(weights))
            return objectOf(entry);
    }
    return QString();
}

} // namespace AssignList
