// What the scoring windows share: the task list's records, which the
// scoring sheet reads too.
#pragma once

#include <QStringList>

namespace ScoState {

extern QStringList task_list;     // project id, name, template id, state
extern QStringList task_obj_list; // project id, name, object id, duty, department [, department]

inline int objectStride(const QString& kind) { return kind.trimmed() == QLatin1String("1") ? 5 : 6; }

} // namespace ScoState
