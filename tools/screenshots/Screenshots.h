// Registry of the screenshot producers: each area registers a function that
// shows its windows and saves them through SaveShot.
#pragma once

#include <QString>
#include <functional>

class QWidget;

using TShotProducer = std::function<void()>;

struct ShotRegistrar
{
    ShotRegistrar(const char *Area, TShotProducer Producer);
};

// Writes a PNG of Window's frame contents as <out>/<Name>.png.
void SaveShot(QWidget *Window, const QString &Name);
