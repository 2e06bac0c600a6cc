// Creates the module window a navigation entry opens, by its class name,
// for one kind of evaluation; null while that module does not exist in
// this build.
#pragma once

#include "kind.h"

#include <QString>

class QWidget;

namespace rw::client {

QWidget* createModuleWindow(const QString& className, Kind kind);

} // namespace rw::client
