#pragma once
#include <QString>
#include <functional>

// How code below the window writes to the debug log: the window hands one in.
using LogFn = std::function<void(const QString& line)>;
