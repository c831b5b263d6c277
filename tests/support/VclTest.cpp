// Test main and modal-dialog driver.
#include "VclTest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

// Drives test programs through their dialogs and keys. A test queues a callback first and then
// opens its dialog; the dialog's own event loop runs the polling timer, which hands the new modal
// window to the callback.
QWidget *ActiveModal()
{
    return QApplication::activeModalWidget();
}

void WhenModal(std::function<void(QWidget *)> Action, int TimeoutMs)
{
    // A QPointer turns null if the window up now is destroyed while polling, so a later window
    // that reuses its address still counts as a different one.
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto *timer = new QTimer(qApp);
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    auto *seen = new QElapsedTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [=]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != before.data() && modal->isVisible()) {
            // Act once the window is active, so that focus and keys behave as
            // for a user; a loaded machine may deliver the activation late.
            if (!seen->isValid()) {
                seen->start();
                modal->activateWindow();
            }
            if (!modal->isActiveWindow() && seen->elapsed() < 2000)
                return;
            // The timer and both clocks go before Action runs, because Action may spin an event
            // loop in which this timer would tick again. The timer itself needs deleteLater, being
            // the sender of the signal handled here.
            timer->stop();
            timer->deleteLater();
            delete clock;
            delete seen;
            Action(modal);
            return;
        }
        if (clock->elapsed() > TimeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            delete seen;
            qWarning("WhenModal: no modal window came up");
        }
    });
    timer->start();
}

void SendKey(QWidget *Target, int QtKey, Qt::KeyboardModifiers Mods, const QString &Text, quint32 NativeScanCode)
{
    QKeyEvent press(QEvent::KeyPress, QtKey, Mods, NativeScanCode, 0, 0, Text);
    QApplication::sendEvent(Target, &press);
    QKeyEvent release(QEvent::KeyRelease, QtKey, Mods, NativeScanCode, 0, 0, Text);
    QApplication::sendEvent(Target, &release);
}

int RunVclTest(QObject *TestObject, int Argc, char **Argv)
{
    QApplication::setFont(DesktopFont(11));
    return QTest::qExec(TestObject, Argc, Argv);
}
