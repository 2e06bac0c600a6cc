// The judge assignment list of the project editor, one entry per evaluated
// object: "object id=0", or "object id=" and judge entries "name|id|weight"
// joined by ",".  The operations the editor's panes and the staff picker
// perform on it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace AssignList {

struct Judge {
    QString name, id, weight;
};

QString objectOf(const QString& entry);
// The judges part, trimmed; "0" means none.
QString judgesOf(const QString& entry);
bool hasJudges(const QString& entry);
QList<Judge> judges(const QString& entry);
QString joined(const QList<Judge>& judges); // "0" for none

// The entry of an object; -1 when it has none.
int indexOf(const QStringList& list, const QString& object);

// Adds a judge with weight 0 to an object that does not have him yet.
void addJudge(QStringList& list, const QString& object, const QString& name, const QString& judgeId);
// The judge leaves the object; the others stay in reverse order.
void removeJudge(QStringList& list, const QString& object, const QString& judgeId);
// The judges of the first of the objects that has judges, with this judge
// moved to the end with the new weight (the others reversed), become the
// judges of every one of the objects that has judges.
void setWeight(QStringList& list, const QStringList& objects, const Judge& judge);
// The judges the objects have in common; empty when those with judges
// differ.
QList<Judge> commonJudges(const QStringList& list, const QStringList& objects);

// Whether a weight text is a whole number from 0 to 100.
bool isWeight(const QString& text);
// The first object whose judges are missing, or whose weights are not
// whole numbers totalling 100; empty when every object is complete.
QString firstWithoutJudges(const QStringList& list);
QString firstWithWrongWeights(const QStringList& list);

} // namespace AssignList
