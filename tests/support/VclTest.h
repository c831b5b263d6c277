// Test main for Qt Test programs on the VCL layer, the modal-dialog driver and
// the small helpers the tests share.
#pragma once

#include "Forms.h"
#include "Graphics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

class QPlainTextEdit;

// Drives the next modal window of a test, as a scoped object: once
// QApplication::activeModalWidget() shows a modal window other than the one up
// at construction, and it is active, runs Action on it once. Polls with a
// timer that is a child of the driver, so it stops when the driver goes; never
// sleeps. When none comes within TimeoutMs it stops with a warning and the
// test's own checks fail. A test's cleanup() checks that no driver is pending.
//
//     TModalDriver driver([](QWidget *Modal) { Modal->close(); });
//     QCOMPARE(form.ShowModal(), int(mrCancel));
//     QVERIFY(driver.Fired());
class TModalDriver : public QObject
{
public:
    // Once: the next modal window only. EveryWindow: every further modal
    // window while the driver lives (armed again before Action runs, so the
    // windows Action opens are answered too), with no deadline.
    enum class TMode { Once, EveryWindow };

    explicit TModalDriver(std::function<void(QWidget *Modal)> Action, int TimeoutMs = 10000, TMode Mode = TMode::Once);
    ~TModalDriver() override;

    bool Fired() const { return FFired; }
    bool Pending() const;
    // The driver deletes itself once it fired or gave up.
    void DeleteWhenDone() { FDeleteWhenDone = true; }

    // Whether any driver still waits for its window.
    static bool AnyPending();

private:
    void Poll();
    void Finish();

    std::function<void(QWidget *Modal)> FAction;
    QTimer *FTimer = nullptr;
    QPointer<QWidget> FBefore;
    QElapsedTimer FClock;
    QElapsedTimer FSeen;
    int FTimeoutMs = 0;
    TMode FMode = TMode::Once;
    bool FFired = false;
    bool FDeleteWhenDone = false;
};

// For a test that arms the driver in one place and shows the window in
// another: a driver that deletes itself once done.
void WhenModal(std::function<void(QWidget *Modal)> Action, int TimeoutMs = 10000);

// The modal window up now, or nullptr.
QWidget *ActiveModal();

// Runs Show, which opens a modal form of class T, runs Check on the form while
// it is up and closes it afterwards unless Check did or ended the application.
// Returns the form's modal result when Check returned (0: still open), or -1
// when no such form came.
template <class T>
int RunModal(const std::function<void()> &Show, const std::function<void(T *)> &Check)
{
    int result = -1;
    TModalDriver driver([&](QWidget *Modal) {
        auto *form = qobject_cast<T *>(Modal);
        QVERIFY(form);
        Check(form);
        result = form->ModalResult();
        if (result == 0 && !Application->Terminated())
            form->Close();
    });
    Show();
    return result;
}

// Whether all of Memo's text is selected.
bool AllSelected(const QPlainTextEdit *Memo);

// Whether a modal window came up while Action ran; one that did is closed. A
// modal window would come and go inside Action, so nothing is waited for after
// it.
bool ModalShownDuring(const std::function<void()> &Action);

// The message of the exception of class E that Action raises; "<no exception>"
// when it raises none, so that the test's comparison fails.
template <class E = Exception, class F>
QString MessageOf(F &&Action)
{
    try {
        Action();
    } catch (const E &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

// Sets an environment variable for the scope, or unsets it when given no value,
// and afterwards gives back its previous value or unset state.
class TScopedEnv
{
public:
    TScopedEnv(const char *Name, const QString &Value);
    explicit TScopedEnv(const char *Name);
    ~TScopedEnv();
    TScopedEnv(const TScopedEnv &) = delete;
    TScopedEnv &operator=(const TScopedEnv &) = delete;

private:
    QByteArray FName;
    bool FWasSet;
    QByteArray FOld;
};

// Sends a key press and release to Target as the platform would, with an
// optional X11 key code (the physical key) and text.
void SendKey(QWidget *Target, int QtKey, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = QString(),
             quint32 NativeScanCode = 0);

int RunVclTest(QObject *TestObject, int Argc, char **Argv);

// The end of every cleanup(): no driver still waits for its window, and no
// top-level window is left.
#define VCL_VERIFY_NOTHING_LEFT()                                                                                           \
    do {                                                                                                                    \
        QVERIFY2(!TModalDriver::AnyPending(), "a modal window the test waited for never came");                             \
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());                                                             \
    } while (false)

#define VCL_TEST_MAIN(TestClass)                                                                                            \
    int main(int argc, char **argv)                                                                                         \
    {                                                                                                                       \
        qputenv("QT_QPA_PLATFORM",                                                                                          \
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));               \
        TApplication app(argc, argv);                                                                                       \
        TestClass tc;                                                                                                       \
        return RunVclTest(&tc, argc, argv);                                                                                 \
    }
