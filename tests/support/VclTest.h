// Test main for Qt Test programs on the VCL layer, and the modal-dialog driver.
#pragma once

#include "Forms.h"
#include "Graphics.h"

#include <QTest>
#include <QWidget>
#include <functional>

// Runs Action on the next modal window once QApplication::activeModalWidget()
// shows it (a different one from the modal window up at the call). Polls with
// a timer, never sleeps. When none comes within TimeoutMs the pending action is
// dropped with a warning and the test's own checks fail.
void WhenModal(std::function<void(QWidget *Modal)> Action, int TimeoutMs = 10000);

// The modal window up now, or nullptr.
QWidget *ActiveModal();

// Sends a key press and release to Target as the platform would, with an
// optional X11 key code (the physical key) and text.
void SendKey(QWidget *Target, int QtKey, Qt::KeyboardModifiers Mods = Qt::NoModifier,
             const QString &Text = QString(), quint32 NativeScanCode = 0);

int RunVclTest(QObject *TestObject, int Argc, char **Argv);

#define VCL_TEST_MAIN(TestClass)                                   \
    int main(int argc, char **argv)                                \
    {                                                              \
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM")); \
        TApplication app(argc, argv);                              \
        TestClass tc;                                              \
        return RunVclTest(&tc, argc, argv);                        \
    }
