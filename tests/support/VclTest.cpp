// Test main, modal-dialog driver and shared test helpers.
#include "VclTest.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <algorithm>

// Asks Qt at each call, so the answer can differ before and after an event loop runs.
QWidget *ActiveModal()
{
    return QApplication::activeModalWidget();
}

namespace {

// The function-local static is built on first use, so a driver can register however early it is
// created.
QList<const TModalDriver *> &LiveDrivers()
{
    static QList<const TModalDriver *> drivers;
    return drivers;
}

}  // namespace

// FBefore remembers the modal window already up, so that Poll leaves it alone and reacts to a
// later one.
TModalDriver::TModalDriver(std::function<void(QWidget *)> Action, int TimeoutMs, TMode Mode)
    : FAction(std::move(Action)), FTimer(new QTimer(this)), FBefore(QApplication::activeModalWidget()),
      FTimeoutMs(TimeoutMs), FMode(Mode)
{
    LiveDrivers().append(this);
    FClock.start();
    FTimer->setInterval(5);
    connect(FTimer, &QTimer::timeout, this, [this]() { Poll(); });
    FTimer->start();
}

TModalDriver::~TModalDriver()
{
    // AnyPending reads through the pointers in this list, so a driver must leave it before it is
    // gone.
    LiveDrivers().removeOne(this);
}

bool TModalDriver::Pending() const
{
    return FTimer->isActive();
}

bool TModalDriver::AnyPending()
{
    const QList<const TModalDriver *> &drivers = LiveDrivers();
    return std::any_of(drivers.begin(), drivers.end(), [](const TModalDriver *Driver) { return Driver->Pending(); });
}

void TModalDriver::Poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != FBefore.data() && modal->isVisible()) {
        // Act once the window is active, so that focus and keys behave as
        // for a user; a loaded machine may deliver the activation late.
        if (!FSeen.isValid()) {
            FSeen.start();
            modal->activateWindow();
        }
        // Waits for activation up to 2000 ms from first sight, then acts anyway, so a window that
        // never becomes active cannot stall the test.
        if (!modal->isActiveWindow() && FSeen.elapsed() < 2000)
            return;
        FFired = true;
        if (FMode == TMode::EveryWindow) {
            FBefore = modal;
            FSeen.invalidate();
            FAction(modal);
            return;
        }
        // Stops the timer before the action runs; otherwise a nested event loop in the action
        // would poll again and fire twice.
        Finish();
        // The action may run a nested modal loop; the driver stays until its scope ends.
        const std::function<void(QWidget *)> action = FAction;
        action(modal);
        return;
    }
    // EveryWindow has no deadline, so a driver in that mode stays pending until it is destroyed.
    if (FMode == TMode::Once && FClock.elapsed() > FTimeoutMs) {
        Finish();
        qWarning("TModalDriver: no modal window came up");
    }
}

void TModalDriver::Finish()
{
    FTimer->stop();
    if (FDeleteWhenDone)
        deleteLater();
}

void WhenModal(std::function<void(QWidget *)> Action, int TimeoutMs)
{
    auto *driver = new TModalDriver(std::move(Action), TimeoutMs);
    // The application owns the driver, so one still waiting at exit is deleted with it.
    driver->setParent(qApp);
    driver->DeleteWhenDone();
}

bool AllSelected(const QPlainTextEdit *Memo)
{
    const QTextCursor cursor = Memo->textCursor();
    // characterCount() includes the closing paragraph mark: "abc" counts 4, so a full selection
    // ends at 3. An empty memo counts as all selected.
    return cursor.selectionStart() == 0 && cursor.selectionEnd() == Memo->document()->characterCount() - 1;
}

bool ModalShownDuring(const std::function<void()> &Action)
{
    TModalDriver driver([](QWidget *Modal) { Modal->close(); });
    Action();
    return driver.Fired();
}

TScopedEnv::TScopedEnv(const char *Name) : FName(Name), FWasSet(qEnvironmentVariableIsSet(Name)), FOld(qgetenv(Name))
{
    qunsetenv(Name);
}

// The delegated constructor saves the old state first, so the new value cannot be taken for the
// old one.
TScopedEnv::TScopedEnv(const char *Name, const QString &Value) : TScopedEnv(Name)
{
    qputenv(Name, QFile::encodeName(Value));
}

TScopedEnv::~TScopedEnv()
{
    // FWasSet tells a variable that was set but empty from an unset one; qgetenv gives an empty
    // value for both.
    if (FWasSet)
        qputenv(FName.constData(), FOld);
    else
        qunsetenv(FName.constData());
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
