// End-to-end tests of the patch runner: the real main form and data module against the scripted Oracle server,
// and the update request once more through the pack's own Oracle client and the fake client library.
#include "FakeOci.h"
#include "ScriptedOracleServer.h"
#include "StdCtrls.h"
#include "Variants.h"
#include "VclTest.h"
#include "dataMain.h"
#include "fMain.h"
#include "libDialogs.h"
#include "libErrorDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <locale>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set for the second pass: the scripted server answers through the fake client library.
bool ThroughClient = false;

// Environment variables that point the program at this test's own registry and settings files.
// WriteRegistry and WriteSettings set them, cleanup unsets them.
const char *const RegistryVariable = "PATCH48136_REGISTRY";
const char *const SettingsVariable = "PATCH48136_SETTINGS";
// Ends with the key's section line, so the values that WriteRegistry appends land under that key.
const QByteArray RegistryHeader = "Windows Registry Editor Version 5.00\n\n"
                                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Marvik\\InstalledComponents\\SERVER]\n";
// Backslashes are doubled once for C++ and once for the .reg format: the file holds C:\\Brelan,
// which stands for the path C:\Brelan.
const QByteArray ServerPath = "\"PATH\"=\"C:\\\\Brelan\"\n";

const QString InfoCaption = QStringLiteral("Інформація");
const QString ErrorCaption = QStringLiteral("Помилка");
const QString SuccessMessage = QStringLiteral("Виправлення помилки 48136 успішно виконано.");
const QString AlreadyApplied = QStringLiteral("Патч вже було застосовано. Повторний запуск патчу не має змісту.");
const QString NotApplied = QStringLiteral("Виникла помилка. Патч не було застосовано.");
// Two sentences run together with no space between them. The dialogs are compared character by
// character, so the join belongs to the expected text.
const QString NotInstalled = QStringLiteral("Виникла помилка. Патч не було застосовано.Патч не встановлено.");
const QString ConnectFailed = QStringLiteral("Виникла помилка при підключенні до бази даних!Патч не встановлено.");
const QString LogonCaption = QStringLiteral("Підключення до бази");
// Two lines on purpose: FailureLines splits the text at the line break, and the server record is
// expected to show the first line alone.
const QString ScriptError = QStringLiteral("ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired\n"
                                           "ORA-06512: at line 2");

// The script's block as the log box shows it, one entry per line. The expected logs repeat it
// twice.
const QStringList Block = {
    QStringLiteral("begin"),
    QStringLiteral("execute immediate 'drop table XXX purge';"),
    QStringLiteral("end;"),
};
// The server record shows the block on one line, with the line breaks gone and the table name in
// lower case, so it can't be built by joining Block.
const QString DropSent = QStringLiteral("execute begin execute immediate 'drop table xxx purge';end;");

// Nine lines for one successful request: the block twice, then the completion message between two
// empty lines.
QStringList SuccessLines()
{
    return Block + Block + QStringList{QString(), QStringLiteral("PL/SQL procedure successfully completed"), QString()};
}

// The error comes twice, each time after an empty line, and no empty line closes the log. A
// two-line error therefore gives 3 + 3 + 1 + 2 + 1 + 2 = 12 lines.
QStringList FailureLines(const QString &Error)
{
    const QStringList error = Error.split(u'\n');
    return Block + Block + QStringList{QString()} + error + QStringList{QString()} + error;
}

// The five constants as the settings file writes them.
struct TSettingsText
{
    // Kept as text, so that the first two can be joined around a dot without losing leading zeros
    // of the fraction. The order matters to the brace initialisers below and to WriteSettings.
    QString IntegerPart, FractionPart, Base, Subtrahend, Divisor;
};

const TSettingsText Settings = {"17", "7310512", "3.3", "12345.5", "7"};
// Differs from Settings in the divisor alone. Dividing a rounded number by 0.5 doubles it, so the
// quotient is whole and the password has no decimal separator in either locale.
const TSettingsText IntegralSettings = {"17", "7310512", "3.3", "12345.5", "0.5"};
// 2^5 - 1.5 = 30.5, to the even 30, / 8: "3.75" (rounding half up would give 3.875).
const TSettingsText HandSettings = {"5", "0", "2", "1.5", "8"};

// Reads a number written with a dot, whatever locale is in force. Text that doesn't start with a
// number gives 0, and reading stops at the first character that doesn't fit, so "3,3" would give
// 3.
long double DotNumber(const QString &Text)
{
    std::istringstream in(Text.toStdString());
    // A new stream takes the global C++ locale, which might expect a comma, so the classic one is
    // set before reading.
    in.imbue(std::locale::classic());
    long double value = 0;
    in >> value;
    return value;
}

// The derivation written out from its formula with the C library, apart from the code under test.
QString ReferencePassword(const TSettingsText &S, const QLocale &Locale)
{
    // The two parts are joined as text and then read as one number: "17" and "7310512" give
    // 17.7310512, "5" and "0" give 5.0.
    const long double logonValue = DotNumber(S.IntegerPart + u'.' + S.FractionPart);
    // The subtrahend passes through single precision while the base and exponent keep long double.
    // Values such as 12345.5 and 1.5 are exact in a float; one like 0.1 would change here, so the
    // cast is part of the formula.
    const long double difference = powl(DotNumber(S.Base), logonValue) - static_cast<float>(DotNumber(S.Subtrahend));
    // nearbyintl follows the current rounding mode, by default half to even. The divisor goes
    // through single precision like the subtrahend.
    const long double quotient = nearbyintl(difference) / static_cast<float>(DotNumber(S.Divisor));
    char buffer[64];
    // Fifteen significant digits with trailing zeros dropped: 30 / 8 prints as "3.75", and a whole
    // quotient prints without a decimal point.
    std::snprintf(buffer, sizeof buffer, "%.15Lg", quotient);
    // The separator is the one part that depends on Locale: "3.75" becomes "3,75" for a comma
    // locale.
    return QString::fromLatin1(buffer).replace(u'.', Locale.decimalPoint());
}

// Far enough from a half that the platform's power rule rounds as the reference does.
bool ClearOfHalf(const TSettingsText &S)
{
    // The same steps as in ReferencePassword up to the rounding; the two must be changed together.
    const long double logonValue = DotNumber(S.IntegerPart + u'.' + S.FractionPart);
    const long double difference = powl(DotNumber(S.Base), logonValue) - static_cast<float>(DotNumber(S.Subtrahend));
    // Measures how far the fractional part lies from 0.5. HandSettings gives 30.5 and so a
    // distance of 0, which is why initTestCase doesn't put it through this check.
    return fabsl(difference - floorl(difference) - 0.5L) > 1e-6L;
}

// Follows the focus chain past widgets that Tab doesn't stop at, such as labels. If no other
// widget takes Tab, the walk comes full circle and gives Widget itself.
QWidget *NextTabStop(QWidget *Widget)
{
    QWidget *next = Widget->nextInFocusChain();
    while (next != Widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    // Visibility and enabled state play no part, so the result is the designed order rather than
    // what a key press would reach at the moment.
    return next;
}

// Expects every line in the memo to end with CR LF. "a\r\nb\r\n" splits into "a", "b" and an empty
// rest, and the rest is dropped.
QStringList MemoLines(const QPlainTextEdit *Memo)
{
    QStringList lines = MemoText(Memo).split(QStringLiteral("\r\n"));
    // An empty memo splits into one empty string, so there is always an element to remove and the
    // result is an empty list.
    lines.removeLast();
    return lines;
}

// A modal window as the user saw it, and the session's password at that moment.
struct TSeenDialog
{
    // "error", "message" or "logon" for the program's own dialogs, the object name for a message
    // box, and the class name for any other window.
    QString Kind;
    QString Caption;
    QString Text;
    // The error details, or for the logon dialog whether its password field was masked. Empty for
    // the other kinds.
    QString Detail;
    // Left out of Summary, so expected dialogs needn't give it. VerifyAfterRequest looks at it
    // separately.
    QString SessionPassword;

    // Empty fields keep their bars, so a message without details ends in "|" and the expected
    // texts must do the same.
    QString Summary() const { return QStringList{Kind, Caption, Text, Detail}.join(u'|'); }
};

using TAnswer = std::function<void(QWidget *)>;

// Finds a named widget at any depth below Parent. The warning names the missing one before a
// caller goes on to use the null result.
template <typename T>
T *Child(QWidget *Parent, const char *Name)
{
    T *child = Parent->findChild<T *>(QLatin1String(Name));
    if (!child)
        qWarning("no child %s", Name);
    return child;
}

// Takes down everything the tests compare while the window is still open. It must run before the
// answer, which closes the window.
TSeenDialog Describe(QWidget *Modal)
{
    TSeenDialog seen;
    seen.Caption = Modal->windowTitle();
    // The password is read at this moment because the program changes it in the course of a
    // request. The form is checked first because frmMain is null between tests.
    seen.SessionPassword = frmMain ? frmMain->ossMain->LogonPassword : QString();
    if (auto *error = qobject_cast<TfrmErrorDlg *>(Modal)) {
        seen.Kind = QStringLiteral("error");
        seen.Text = error->memDetail->toPlainText();
        seen.Detail = error->memErrorDetail->toPlainText();
    } else if (auto *message = qobject_cast<TfrmMessageDlg *>(Modal)) {
        seen.Kind = QStringLiteral("message");
        seen.Text = message->lblMessage->Caption();
    } else if (auto *box = qobject_cast<QMessageBox *>(Modal)) {
        // Message boxes are told apart by object name, which lets a test tell the application's
        // error box from the logon dialog's.
        seen.Kind = box->objectName();
        seen.Text = box->text();
    } else if (Modal->objectName() == QLatin1String("frmOracleLogon")) {
        seen.Kind = QStringLiteral("logon");
        // User and database in the form user@database, the same form that the server record uses
        // for a logon.
        seen.Text = Child<QLineEdit>(Modal, "edtUsername")->text() + u'@'
                    + Child<QComboBox>(Modal, "cmbDatabase")->currentText();
        // A password shown in clear would be caught by the callers' checks.
        auto *password = Child<QLineEdit>(Modal, "edtPassword");
        seen.Detail = password->echoMode() == QLineEdit::Password ? QStringLiteral("masked") : password->text();
    } else {
        // An unforeseen window still gets an entry, so it makes the comparison fail under its
        // class name instead of passing unnoticed.
        seen.Kind = QString::fromLatin1(Modal->metaObject()->className());
    }
    return seen;
}

// OK, the one button of a message, Cancel in the logon dialog.
void DefaultAnswer(QWidget *Modal)
{
    // The program's dialogs get real mouse clicks. A message box must have an OK button, since
    // button() returns null for a button the box lacks.
    if (auto *error = qobject_cast<TfrmErrorDlg *>(Modal))
        QTest::mouseClick(error->btnOk, Qt::LeftButton);
    else if (auto *message = qobject_cast<TfrmMessageDlg *>(Modal))
        QTest::mouseClick(message->findChild<TFlatButton *>(), Qt::LeftButton);
    else if (auto *box = qobject_cast<QMessageBox *>(Modal))
        box->button(QMessageBox::Ok)->click();
    else if (Modal->objectName() == QLatin1String("frmOracleLogon"))
        QTest::mouseClick(Child<QPushButton>(Modal, "btnCancel"), Qt::LeftButton);
    else
        Modal->close();
}

// Gives an answer that replaces the prefilled user and password, then presses OK. The database
// stays as the dialog shows it.
TAnswer LogonAs(const QString &User, const QString &Password)
{
    // Captures copies, because the answer runs later, when the dialog is up and the caller's
    // temporary strings may be gone.
    return [=](QWidget *Modal) {
        auto *user = Child<QLineEdit>(Modal, "edtUsername");
        // The dialog comes up filled from the session, so typing without clearing would add to the
        // old text.
        user->clear();
        QTest::keyClicks(user, User);
        auto *password = Child<QLineEdit>(Modal, "edtPassword");
        password->clear();
        QTest::keyClicks(password, Password);
        QTest::mouseClick(Child<QPushButton>(Modal, "btnOK"), Qt::LeftButton);
    };
}

// Confirms the logon dialog with whatever it was filled with, which repeats the logon that has
// just failed.
TAnswer PressOkInLogon()
{
    return [](QWidget *Modal) { QTest::mouseClick(Child<QPushButton>(Modal, "btnOK"), Qt::LeftButton); };
}

// The box has to be ticked before OK is pressed, since OK ends the dialog.
TAnswer TerminateInErrorDlg()
{
    return [](QWidget *Modal) {
        auto *error = qobject_cast<TfrmErrorDlg *>(Modal);
        QVERIFY(error);
        QTest::mouseClick(error->cbTerminate, Qt::LeftButton);
        QTest::mouseClick(error->btnOk, Qt::LeftButton);
    };
}

// Answers the modal windows that come up while Action runs, in order, by
// Plan (a missing or empty answer is the default one), and gives what was seen.
// Every window is answered, one beyond the plan too, so it shows up in what was
// seen; a window that never comes is caught by the comparison of what was
// seen, so the wait has no deadline of its own.
QList<TSeenDialog> Drive(const std::function<void()> &Action, QList<TAnswer> Plan = {})
{
    QList<TSeenDialog> seen;
    TModalDriver driver(
        [&](QWidget *Modal) {
            seen.append(Describe(Modal));
            const TAnswer answer = Plan.isEmpty() ? TAnswer() : Plan.takeFirst();
            (answer ? answer : TAnswer(DefaultAnswer))(Modal);
        },
        0, TModalDriver::TMode::EveryWindow);
    Action();
    return seen;
}

// Keeps the order in which the windows came up, so comparing the lists checks the sequence and the
// number as well as the texts.
QStringList Summaries(const QList<TSeenDialog> &Seen)
{
    QStringList lines;
    for (const TSeenDialog &dialog : Seen)
        lines.append(dialog.Summary());
    return lines;
}

QString Message(const QString &Text, const QString &Caption = InfoCaption)
{
    return TSeenDialog{QStringLiteral("message"), Caption, Text, QString(), QString()}.Summary();
}

// The expected summary of an error dialog. Detail must be the server's whole text, not its first
// line.
QString Error(const QString &Text, const QString &Detail)
{
    return TSeenDialog{QStringLiteral("error"), ErrorCaption, Text, Detail, QString()}.Summary();
}

// The platform's box for an exception no handler caught.
QString ErrorBox(const QString &Text)
{
    return TSeenDialog{QStringLiteral("ApplicationErrorBox"), QStringLiteral("patch_48136"), Text, QString(), QString()}
        .Summary();
}

}  // namespace

// Lets Qt Test carry the settings as a data column. The macro specialises a Qt template, so it has
// to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(TSettingsText)

class TestMain : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests; a failure here stops the whole run.
    void initTestCase();
    // Runs before each test and before each data row, with cleanup after each, so rows don't see
    // one another's server, files or forms.
    void init();
    void cleanup();

    void startState();
    void designLayout_data();
    void designLayout();
    void firstRun();
    void secondRunFindsFixInPlace();
    void versionCheck_data();
    void versionCheck();
    void failingScriptCommand();
    void laterStageRaises_data();
    void laterStageRaises();
    void tableOnlyInAnotherSchema();
    void directLogonFails_data();
    void directLogonFails();
    void logonDialogAsAnotherUser();
    void logonDialogRaises();
    void connectString_data();
    void connectString();
    void connectedSessionLogsOnAfresh();
    void enterInFieldClicksButton_data();
    void enterInFieldClicksButton();
    void terminateEndsAfterFinalStep_data();
    void terminateEndsAfterFinalStep();
    void noServerInstalled_data();
    void noServerInstalled();
    void registryFileBroken_data();
    void registryFileBroken();
    void pathOfWrongType();
    void settingsBroken_data();
    void settingsBroken();
    void settingsNotAFile_data();
    void settingsNotAFile();
    void passwordInLocale_data();
    void passwordInLocale();

private:
    void WriteRegistry(const QByteArray &Values);
    // A FIFO, a directory or a symbolic link to itself ("fifo", "directory", "loop") in the test folder; an absolute path as
    // given.
    QString SpecialFile(const QString &Name);
    void WriteSettings(const TSettingsText &S);
    // A fresh FServer that the pack reaches: directly, or through its client and the fake library.
    void NewServer();
    // The account brln; by default with the derived password.
    void AddBrln(const QString &Password = QString());
    // As the program does: the main form first, then the data module; then the form is shown.
    QList<TSeenDialog> StartProgram(const QList<TAnswer> &Plan = {});
    QList<TSeenDialog> Press(const QList<TAnswer> &Plan = {});
    // After every request: disconnected, the placeholder in the session, no password anywhere.
    void VerifyAfterRequest(const QList<TSeenDialog> &Seen) const;
    QString Database() const { return FHost + QStringLiteral(":1521/XE"); }

    QTemporaryDir FDir;
    QLocale FLocale;
    std::unique_ptr<ScriptedOracleServer> FServer;
    std::unique_ptr<FakeOci::TUse> FUse;
    // The name the form is expected to put in its host field.
    QString FHost;
    // Set by init for the default locale and replaced by passwordInLocale. It must be right before
    // AddBrln is called, which uses it when given no password.
    QString FPassword;  // what the derivation must give
};

void TestMain::initTestCase()
{
    QVERIFY(FDir.isValid());
    // The title appears as the caption of the application's and the logon dialog's error boxes,
    // where the tests compare it.
    Application->SetTitle(QStringLiteral("patch_48136"));
    FLocale = QLocale();
    FHost = QSysInfo::machineHostName();
    QVERIFY(!FHost.isEmpty());
    // Near a half, a tiny difference in the power could round the other way and make the reference
    // differ from the program.
    QVERIFY(ClearOfHalf(Settings));
    QVERIFY(ClearOfHalf(IntegralSettings));
    // The reference itself against the case worked out by hand.
    QCOMPARE(ReferencePassword(HandSettings, QLocale::c()), QStringLiteral("3.75"));
}

void TestMain::init()
{
    NewServer();
    FServer->AddTable(QStringLiteral("BRLN"), QStringLiteral("XXX"));
    FServer->SetVersionRows({QStringLiteral("1.1.3.4")});
    WriteRegistry(ServerPath);
    WriteSettings(Settings);
    FPassword = ReferencePassword(Settings, QLocale());
}

void TestMain::cleanup()
{
    delete frmMain;
    frmMain = nullptr;
    delete dmMain;
    dmMain = nullptr;
    FUse.reset();
    FServer.reset();
    Application->ClearTerminated();
    QLocale::setDefault(FLocale);
    qunsetenv(RegistryVariable);
    qunsetenv(SettingsVariable);
    VCL_VERIFY_NOTHING_LEFT();
}

void TestMain::NewServer()
{
    // The old use goes first: it still points at the old server, and it gives back ORACLE_HOME before the new one saves it.
    FUse.reset();
    FServer = std::make_unique<ScriptedOracleServer>();
    if (!ThroughClient) {
        FServer->Install();
        return;
    }
    FUse = FakeOci::Use(*FServer);
    FakeOci::ResetServerCalls();
}

// Replaces the whole file, so a second call in one test drops the values init wrote. The file is
// closed, and so fully written, when the method returns.
void TestMain::WriteRegistry(const QByteArray &Values)
{
    const QString path = FDir.filePath(QStringLiteral("registry.reg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(RegistryHeader + Values);
    qputenv(RegistryVariable, path.toLocal8Bit());
}

QString TestMain::SpecialFile(const QString &Name)
{
    if (QDir::isAbsolutePath(Name))
        return Name;
    const QString path = FDir.filePath(Name);
    const QByteArray local = QFile::encodeName(path);
    if (Name == QLatin1String("fifo"))
        mkfifo(local.constData(), 0600);
    else if (Name == QLatin1String("directory"))
        QDir().mkdir(path);
    else if (Name == QLatin1String("loop"))
        symlink(local.constData(), local.constData());
    return path;
}

void TestMain::WriteSettings(const TSettingsText &S)
{
    const QString path = FDir.filePath(QStringLiteral("settings.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // All five values are filled in by one arg call, in a single pass, so a percent sign in a
    // value would not be taken for a placeholder.
    file.write(QStringLiteral("[Logon]\nIntegerPart=%1\nFractionPart=%2\nBase=%3\nSubtrahend=%4\nDivisor=%5\n")
                   .arg(S.IntegerPart, S.FractionPart, S.Base, S.Subtrahend, S.Divisor)
                   .toUtf8());
    qputenv(SettingsVariable, path.toLocal8Bit());
}

// An empty Password means the derived one. Passing any other text makes the program's direct logon
// fail and brings up the logon dialog.
void TestMain::AddBrln(const QString &Password)
{
    TScriptedAccount account;
    account.User = QStringLiteral("brln");
    account.Password = Password.isEmpty() ? FPassword : Password;
    // The account is tied to the connect string of the untouched fields; connectString sets up its
    // own account for other strings.
    account.ConnectStrings = {Database()};
    // Lets the user see tables of a second schema, which tableOnlyInAnotherSchema needs.
    account.VisibleSchemas = {QStringLiteral("OTHER")};
    FServer->AddAccount(account);
}

QList<TSeenDialog> TestMain::StartProgram(const QList<TAnswer> &Plan)
{
    frmMain = new TfrmMain;
    dmMain = new TdmMain;
    // Showing the form reads the registry and settings and may bring up a window, so it has to run
    // under Drive with the answers ready.
    const QList<TSeenDialog> seen = Drive([] { frmMain->show(); }, Plan);
    // Simulated clicks and focus need a window that is really on screen. A timeout gives just a
    // warning, and the test's own checks decide.
    if (!QTest::qWaitForWindowExposed(frmMain))
        qWarning("main form not exposed");
    return seen;
}

// One whole request: the click returns after the dialogs it brought up have been answered.
QList<TSeenDialog> TestMain::Press(const QList<TAnswer> &Plan)
{
    return Drive([] { QTest::mouseClick(frmMain->btnBrelan, Qt::LeftButton); }, Plan);
}

void TestMain::VerifyAfterRequest(const QList<TSeenDialog> &Seen) const
{
    QCOMPARE(FServer->OpenConnections(), 0);
    // Of the client's handles only the environment is left: it lives for the process.
    if (ThroughClient)
        QCOMPARE(FakeOci::LiveHandles(), 1);
    QVERIFY(!frmMain->ossMain->Connected());
    QCOMPARE(frmMain->ossMain->LogonPassword, LogonPasswordPlaceholder);
    for (const TSeenDialog &dialog : Seen) {
        QVERIFY2(!dialog.Summary().contains(FPassword), qPrintable(dialog.Summary()));
        // The request's own dialogs come after the connection attempt.
        if (dialog.Kind == QLatin1String("message") || dialog.Kind == QLatin1String("error"))
            QCOMPARE(dialog.SessionPassword, LogonPasswordPlaceholder);
    }
    QVERIFY(!MemoText(frmMain->memOutput).contains(FPassword));
    for (const TScriptedEvent &event : FServer->Record()) {
        QStringList texts{event.User, event.Database, event.Sql, event.Error};
        for (const TOracleBind &bind : event.Binds)
            texts.append(bind.Value.toString());
        QVERIFY2(!texts.join(u' ').contains(FPassword), qPrintable(texts.join(u' ')));
    }
}

// Checks the program before any request: no dialog, the fields filled, and no contact with the
// server.
void TestMain::startState()
{
    AddBrln();
    QVERIFY(StartProgram().isEmpty());
    QCOMPARE(frmMain->windowTitle(), QStringLiteral("Патч виправлення помилки 48136"));
    QCOMPARE(frmMain->edtComputerName->text(), FHost);
    QCOMPARE(frmMain->edtPORT->text(), QStringLiteral("1521"));
    QCOMPARE(frmMain->edtServiceName->text(), QStringLiteral("XE"));
    QVERIFY(frmMain->memOutput->isReadOnly());
    // Read-only, yet the user can still select text in the log to copy it.
    QVERIFY(frmMain->memOutput->textInteractionFlags() & Qt::TextSelectableByMouse);
    QVERIFY(MemoLines(frmMain->memOutput).isEmpty());
    QVERIFY(frmMain->lblServerOnly->font().bold());
    QVERIFY(!frmMain->lblComputerName->font().bold());
    // Tab order: the three fields, the button, the log box.
    QCOMPARE(NextTabStop(frmMain->edtComputerName), frmMain->edtPORT);
    QCOMPARE(NextTabStop(frmMain->edtPORT), frmMain->edtServiceName);
    QCOMPARE(NextTabStop(frmMain->edtServiceName), frmMain->btnBrelan);
    QCOMPARE(NextTabStop(frmMain->btnBrelan), frmMain->memOutput);
    QCOMPARE(LogonPasswordPlaceholder.size(), 1);
    QCOMPARE(frmMain->ossMain->LogonPassword, LogonPasswordPlaceholder);
    QVERIFY(!Application->Terminated());
    QVERIFY(FServer->Record().isEmpty());
}

// Bounds are given as x, y, width and height. The text of memOutput is not compared, as
// designLayout has no branch for that kind of widget.
void TestMain::designLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("autoSize");  // sized to its text in the running font: only the position is fixed

    QTest::newRow("lblServerOnly") << "lblServerOnly" << QRect(7, 8, 258, 57)
                                   << "Увага! \rПатч запускається \rлише на сервері Oracle." << false;
    QTest::newRow("lblComputerName") << "lblComputerName" << QRect(8, 72, 249, 33)
                                     << "Назва компютера (його ІР адреса), на якому встановлено сервер оракл" << false;
    QTest::newRow("edtComputerName") << "edtComputerName" << QRect(8, 104, 249, 21) << QString() << false;
    QTest::newRow("lblPort") << "lblPort" << QRect(8, 128, 58, 13) << "Порт оракл" << true;
    QTest::newRow("edtPORT") << "edtPORT" << QRect(8, 144, 249, 21) << "1521" << false;
    QTest::newRow("lblService") << "lblService" << QRect(8, 168, 72, 13) << "Назва сервісу" << true;
    QTest::newRow("edtServiceName") << "edtServiceName" << QRect(8, 184, 249, 21) << "XE" << false;
    QTest::newRow("btnBrelan") << "btnBrelan" << QRect(8, 216, 249, 25) << "Виконати оновлення" << false;
    QTest::newRow("memOutput") << "memOutput" << QRect(8, 248, 249, 201) << QString() << false;
}

void TestMain::designLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    QFETCH(QString, text);
    QFETCH(bool, autoSize);
    // Laid out as designed, before FormShow fills the host field.
    TfrmMain form;
    // The log box ends at 8 + 249 = 257 across and 248 + 201 = 449 down, so this size leaves a
    // margin of 7 and 9 pixels.
    QCOMPARE(form.size(), QSize(264, 458));
    // Looked up by object name, so renaming a widget breaks this test even if the layout is
    // unchanged.
    QWidget *widget = form.findChild<QWidget *>(name);
    QVERIFY(widget);
    if (autoSize)
        QCOMPARE(widget->pos(), bounds.topLeft());
    else
        QCOMPARE(widget->geometry(), bounds);
    if (auto *label = qobject_cast<TLabel *>(widget))
        QCOMPARE(label->Caption(), text);
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        QCOMPARE(edit->text(), text);
    else if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->text(), text);
}

void TestMain::firstRun()
{
    AddBrln();
    StartProgram();
    const QList<TSeenDialog> seen = Press();
    QCOMPARE(Summaries(seen), QStringList{Message(SuccessMessage)});
    QCOMPARE(MemoLines(frmMain->memOutput), SuccessLines());
    const QStringList record = FServer->RecordLines();
    QCOMPARE(record.first(), QStringLiteral("logon brln@") + Database());
    QCOMPARE(record.mid(record.size() - 3), (QStringList{DropSent, QStringLiteral("commit"), QStringLiteral("logoff")}));
    QVERIFY(!record.contains(QStringLiteral("rollback")));
    QVERIFY(!FServer->HasTable(QStringLiteral("BRLN"), QStringLiteral("XXX")));
    QVERIFY(!Application->Terminated());
    VerifyAfterRequest(seen);
    if (ThroughClient) {
        // One round trip per step: the count query's row comes with its execute.
        const QString execute = QStringLiteral("OCIStmtExecute");
        QCOMPARE(FakeOci::ServerCallNames(),
                 (QStringList{QStringLiteral("OCIServerAttach"), QStringLiteral("OCISessionBegin"), execute, execute,
                              execute, execute, QStringLiteral("OCITransCommit"), QStringLiteral("OCISessionEnd"),
                              QStringLiteral("OCIServerDetach")}));
    }
}

void TestMain::secondRunFindsFixInPlace()
{
    AddBrln();
    StartProgram();
    Press();
    // Drops the first request's events, so the record starts with the second logon.
    FServer->ClearRecord();
    const QList<TSeenDialog> seen = Press();
    QCOMPARE(Summaries(seen), QStringList{Message(AlreadyApplied)});
    // The log keeps the first request's lines.
    QCOMPARE(MemoLines(frmMain->memOutput), SuccessLines() + QStringList{AlreadyApplied});
    const QStringList record = FServer->RecordLines();
    QCOMPARE(record.first(), QStringLiteral("logon brln@") + Database());
    QCOMPARE(record.last(), QStringLiteral("logoff"));
    // The second request must find the table gone and stop before the script, so there is nothing
    // to drop or commit.
    QVERIFY(record.filter(QStringLiteral("drop table")).isEmpty());
    QVERIFY(!record.contains(QStringLiteral("commit")));
    VerifyAfterRequest(seen);
}

// The detail column holds the first line of the server's error with its line break, because
// further lines may follow it.
void TestMain::versionCheck_data()
{
    QTest::addColumn<QVariantList>("rows");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("detailStart");

    QTest::newRow("1.1.3.4") << QVariantList{"1.1.3.4"} << true << QString();
    QTest::newRow("1.1.4.6") << QVariantList{"1.1.4.6"} << true << QString();
    QTest::newRow("other version") << QVariantList{"1.1.3.5"} << false
                                   << "ORA-20001: Помилка! Невірна версія бази програми, а саме: \"1.1.3.5\"\n";
    QTest::newRow("null") << QVariantList{Null()} << false
                          << "ORA-20001: Помилка! Невірна версія бази програми, а саме: \"\"\n";
    QTest::newRow("no row") << QVariantList() << false << "ORA-20002: Помилка! Не визначена версія бази програми!\n";
    // Both rows hold an accepted version, so the number of rows alone makes this case fail.
    QTest::newRow("two rows") << QVariantList{"1.1.3.4", "1.1.3.4"} << false
                              << "ORA-01422: exact fetch returns more than requested number of rows\n";
    QTest::newRow("13 characters") << QVariantList{"1.1.3.4.12345"} << false
                                   << "ORA-06502: PL/SQL: numeric or value error: character string buffer too small\n";
}

void TestMain::versionCheck()
{
    QFETCH(QVariantList, rows);
    QFETCH(bool, passes);
    QFETCH(QString, detailStart);
    AddBrln();
    FServer->SetVersionRows(rows);
    StartProgram();
    const QList<TSeenDialog> seen = Press();
    const QStringList record = FServer->RecordLines();
    // A rejected version must stop the request early: nothing logged, the table still there, no
    // look at all_tables and no commit. The logoff is due either way.
    if (passes) {
        QCOMPARE(Summaries(seen), QStringList{Message(SuccessMessage)});
        QCOMPARE(MemoLines(frmMain->memOutput), SuccessLines());
        QVERIFY(record.contains(QStringLiteral("commit")));
    } else {
        // The details are the server's whole text.
        QString serverError;
        for (const TScriptedEvent &event : FServer->Record())
            if (!event.Error.isEmpty())
                serverError = event.Error;
        // The start is compared with the expected text, then the dialog with the whole recorded
        // error, so details cut short by the program would be noticed.
        QVERIFY2(serverError.startsWith(detailStart), qPrintable(serverError));
        QCOMPARE(Summaries(seen), QStringList{Error(NotApplied, serverError)});
        QVERIFY(MemoLines(frmMain->memOutput).isEmpty());
        QVERIFY(FServer->HasTable(QStringLiteral("BRLN"), QStringLiteral("XXX")));
        QVERIFY(record.filter(QStringLiteral("all_tables")).isEmpty());
        QVERIFY(!record.contains(QStringLiteral("commit")));
    }
    QCOMPARE(record.last(), QStringLiteral("logoff"));
    VerifyAfterRequest(seen);
}

void TestMain::failingScriptCommand()
{
    AddBrln();
    // Given with the table name in upper case, as the script writes it, unlike the record's form
    // in DropSent.
    FServer->FailStatement(QStringLiteral("drop table XXX purge"), ScriptError);
    StartProgram();
    const QList<TSeenDialog> seen = Press();
    QCOMPARE(Summaries(seen), QStringList{Error(NotInstalled, ScriptError)});
    QCOMPARE(MemoLines(frmMain->memOutput), FailureLines(ScriptError));
    const QStringList record = FServer->RecordLines();
    // The record shows a failure with the first line of its error. A rollback must come between
    // the failed statement and the logoff.
    QCOMPARE(record.mid(record.size() - 3),
             (QStringList{DropSent + QStringLiteral(" failed: ") + ScriptError.section(u'\n', 0, 0),
                          QStringLiteral("rollback"), QStringLiteral("logoff")}));
    QVERIFY(!record.contains(QStringLiteral("commit")));
    VerifyAfterRequest(seen);
}

// Two points where the server can fail other than in the script itself: before it, at the search
// for the table, and after it, at the commit.
void TestMain::laterStageRaises_data()
{
    QTest::addColumn<bool>("atCheck");  // else at the commit
    QTest::addColumn<QString>("error");

    QTest::newRow("check of an earlier run") << true << "ORA-00942: table or view does not exist";
    QTest::newRow("commit") << false << "ORA-02091: transaction rolled back";
}

void TestMain::laterStageRaises()
{
    QFETCH(bool, atCheck);
    QFETCH(QString, error);
    AddBrln();
    if (atCheck)
        FServer->FailStatement(QStringLiteral("from all_tables"), error);
    else
        FServer->FailCommit(error);
    StartProgram();
    const QList<TSeenDialog> seen = Press();
    QCOMPARE(Summaries(seen), QStringList{Error(NotInstalled, error)});
    // At the check nothing has been logged yet. At the commit the script has already logged its
    // success, and those lines stay although the dialog reports an error.
    QCOMPARE(MemoLines(frmMain->memOutput), atCheck ? QStringList() : SuccessLines());
    const QStringList record = FServer->RecordLines();
    // The filter is empty exactly when the failure came at the check, so one comparison covers
    // both rows.
    QCOMPARE(record.filter(QStringLiteral("drop table")).isEmpty(), atCheck);
    QCOMPARE(record.last(), QStringLiteral("logoff"));
    VerifyAfterRequest(seen);
}

void TestMain::tableOnlyInAnotherSchema()
{
    // A server without the own schema's table.
    NewServer();
    AddBrln();
    FServer->SetVersionRows({QStringLiteral("1.1.4.6")});
    FServer->AddTable(QStringLiteral("OTHER"), QStringLiteral("XXX"));
    StartProgram();
    const QList<TSeenDialog> seen = Press();
    QCOMPARE(Summaries(seen), QStringList{Message(AlreadyApplied)});
    QCOMPARE(MemoLines(frmMain->memOutput), QStringList{AlreadyApplied});
    QVERIFY(FServer->RecordLines().filter(QStringLiteral("drop table")).isEmpty());
    QVERIFY(FServer->HasTable(QStringLiteral("OTHER"), QStringLiteral("XXX")));
    VerifyAfterRequest(seen);
}

void TestMain::directLogonFails_data()
{
    QTest::addColumn<int>("presses");  // OK presses in the logon dialog before it ends

    QTest::newRow("dialog cancelled") << 0;
    QTest::newRow("three failed logons") << 3;
}

// With three presses the windows are logon, error, logon, error, logon, error, which is 2 * 3 = 6.
// The record has four failed logons, the direct one and one per press. With none there is one
// window and one failed logon.
void TestMain::directLogonFails()
{
    QFETCH(int, presses);
    AddBrln(QStringLiteral("not the derived one"));
    StartProgram();
    const QString denied = QStringLiteral("ORA-01017: invalid username/password; logon denied");
    const QString logon = QStringLiteral("logon brln@") + Database();
    QString dialogPassword;
    // Captures by reference, which works because Press gives all its answers before it returns.
    // The password is read from the field, since the summary holds just "masked".
    const TAnswer look = [&](QWidget *Modal) {
        dialogPassword = Child<QLineEdit>(Modal, "edtPassword")->text();
        (presses > 0 ? PressOkInLogon() : TAnswer(DefaultAnswer))(Modal);
    };
    QList<TAnswer> plan{look};
    QStringList expected{QStringList{"logon", LogonCaption, QStringLiteral("brln@") + Database(), "masked"}.join(u'|')};
    QStringList expectedRecord{logon + QStringLiteral(" failed: ") + denied};
    for (int i = 0; i < presses; ++i) {
        // Each round answers the error box with its OK and then the logon dialog that comes back.
        // After the last round no dialog returns, so its second entry stays unused.
        plan += {TAnswer(), i + 1 < presses ? PressOkInLogon() : TAnswer()};
        expected.append(QStringList{"OracleLogonErrorBox", "patch_48136", denied, QString()}.join(u'|'));
        if (i + 1 < presses)
            expected.append(expected.first());
        expectedRecord.append(expectedRecord.first());
    }
    const QList<TSeenDialog> seen = Press(plan);
    // The dialog is filled from the session: the derived password, masked.
    QCOMPARE(dialogPassword, FPassword);
    QCOMPARE(Summaries(seen), expected);
    QVERIFY(MemoLines(frmMain->memOutput).isEmpty());
    QCOMPARE(FServer->RecordLines(), expectedRecord);
    VerifyAfterRequest(seen);
}

void TestMain::logonDialogAsAnotherUser()
{
    AddBrln(QStringLiteral("not the derived one"));
    TScriptedAccount admin;
    admin.User = QStringLiteral("admin");
    admin.Password = QStringLiteral("s3cret");
    admin.ConnectStrings = {Database()};
    FServer->AddAccount(admin);
    FServer->AddTable(QStringLiteral("ADMIN"), QStringLiteral("XXX"));
    StartProgram();
    const QList<TSeenDialog> seen = Press({LogonAs(QStringLiteral("admin"), QStringLiteral("s3cret"))});
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.last().Summary(), Message(SuccessMessage));
    QCOMPARE(MemoLines(frmMain->memOutput), SuccessLines());
    // The request went on in the schema of the user who logged on.
    QVERIFY(!FServer->HasTable(QStringLiteral("ADMIN"), QStringLiteral("XXX")));
    QVERIFY(FServer->HasTable(QStringLiteral("BRLN"), QStringLiteral("XXX")));
    const QStringList record = FServer->RecordLines();
    QCOMPARE(record.mid(0, 2),
             (QStringList{QStringLiteral("logon brln@") + Database()
                              + QStringLiteral(" failed: ORA-01017: invalid username/password; logon denied"),
                          QStringLiteral("logon admin@") + Database()}));
    QCOMPARE(record.mid(record.size() - 2), (QStringList{QStringLiteral("commit"), QStringLiteral("logoff")}));
    QCOMPARE(frmMain->ossMain->LogonUsername, QStringLiteral("admin"));
    VerifyAfterRequest(seen);
}

// The account is valid, but the client library can't be loaded. The direct attempt leads to the
// logon dialog, and pressing OK there raises the error that the request reports.
void TestMain::logonDialogRaises()
{
    AddBrln();
    const QString loadError = QStringLiteral("Oracle client library could not be loaded");
    FServer->SetLoadError(loadError);
    StartProgram();
    const QList<TSeenDialog> seen = Press({PressOkInLogon()});
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.first().Kind, QStringLiteral("logon"));
    QCOMPARE(seen.last().Summary(), Error(ConnectFailed, loadError));
    QVERIFY(MemoLines(frmMain->memOutput).isEmpty());
    // The failure comes before any contact with the server, so not even a failed logon is
    // recorded.
    QVERIFY(FServer->Record().isEmpty());
    VerifyAfterRequest(seen);
}

void TestMain::connectString_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("database");

    QTest::newRow("host, port and service") << "srv01"
                                            << "1522"
                                            << "BRELAN"
                                            << "srv01:1522/BRELAN";
    QTest::newRow("host and port empty") << ""
                                         << ""
                                         << "BRELAN_TNS"
                                         << "BRELAN_TNS";
    QTest::newRow("host empty") << ""
                                << "1521"
                                << "XE"
                                << ":1521/XE";
    QTest::newRow("port empty") << "srv01"
                                << ""
                                << "XE"
                                << "srv01:/XE";
    QTest::newRow("spaces kept") << " srv01 "
                                 << " "
                                 << "XE "
                                 << " srv01 : /XE ";
    QTest::newRow("host of spaces") << "  "
                                    << ""
                                    << ""
                                    << "  :/";
}

void TestMain::connectString()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, service);
    QFETCH(QString, database);
    // AddBrln would tie the account to the default connect string, so this one is built with the
    // row's string.
    TScriptedAccount account;
    account.User = QStringLiteral("brln");
    account.Password = FPassword;
    account.ConnectStrings = {database};
    FServer->AddAccount(account);
    StartProgram();
    // Typed as a user would.
    const QList<QPair<QLineEdit *, QString>> fields = {
        {frmMain->edtComputerName, host}, {frmMain->edtPORT, port}, {frmMain->edtServiceName, service}};
    for (const auto &[field, text] : fields) {
        field->setFocus();
        field->selectAll();
        // Needed for the empty values: typing an empty text leaves the old contents in place.
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QCOMPARE(field->text(), text);
    }
    const QList<TSeenDialog> seen = Press();
    QCOMPARE(Summaries(seen), QStringList{Message(SuccessMessage)});
    QCOMPARE(FServer->RecordLines().first(), QStringLiteral("logon brln@") + database);
    // The session must keep the exact string too, with spaces untouched.
    QCOMPARE(frmMain->ossMain->LogonDatabase, database);
    VerifyAfterRequest(seen);
}

// A request that finds the session already connected must log off and on again instead of reusing
// the connection.
void TestMain::connectedSessionLogsOnAfresh()
{
    AddBrln();
    StartProgram();
    TOracleSession *session = frmMain->ossMain;
    session->LogonUsername = QStringLiteral("brln");
    session->LogonPassword = FPassword;
    session->LogonDatabase = Database();
    session->SetConnected(true);
    // Brings the session into the state in which a request leaves it, apart from the open
    // connection.
    session->LogonPassword = LogonPasswordPlaceholder;
    // Leaves out the logon made by the test, so the record has to start with the request's logoff.
    FServer->ClearRecord();
    const QList<TSeenDialog> seen = Press();
    QCOMPARE(Summaries(seen), QStringList{Message(SuccessMessage)});
    QCOMPARE(FServer->RecordLines().mid(0, 2),
             (QStringList{QStringLiteral("logoff"), QStringLiteral("logon brln@") + Database()}));
    VerifyAfterRequest(seen);
}

void TestMain::enterInFieldClicksButton_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("host") << "edtComputerName";
    QTest::newRow("port") << "edtPORT";
    QTest::newRow("service") << "edtServiceName";
}

void TestMain::enterInFieldClicksButton()
{
    QFETCH(QString, field);
    AddBrln();
    StartProgram();
    auto *edit = frmMain->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->setFocus();
    const QList<TSeenDialog> seen = Drive([edit] { SendKey(edit, Qt::Key_Return); });
    QCOMPARE(Summaries(seen), QStringList{Message(SuccessMessage)});
    // The log holds the lines of one run, so the key started the request once and not twice.
    QCOMPARE(MemoLines(frmMain->memOutput), SuccessLines());
    VerifyAfterRequest(seen);
}

void TestMain::terminateEndsAfterFinalStep_data()
{
    QTest::addColumn<bool>("atVersionCheck");
    QTest::newRow("version check") << true;
    QTest::newRow("script") << false;
}

// Choosing to terminate in the error dialog sets the flag at once, but the request still has to
// finish and log off.
void TestMain::terminateEndsAfterFinalStep()
{
    QFETCH(bool, atVersionCheck);
    AddBrln();
    if (atVersionCheck)
        FServer->SetVersionRows({QStringLiteral("1.0.0.0")});
    else
        FServer->FailStatement(QStringLiteral("drop table XXX purge"), ScriptError);
    StartProgram();
    bool endedInDialog = true;
    const QList<TSeenDialog> seen = Press({[&](QWidget *Modal) {
        TerminateInErrorDlg()(Modal);
        // Read straight after the click on OK, which shows that the flag is set while the request
        // is still under way.
        endedInDialog = Application->Terminated();
    }});
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().Kind, QStringLiteral("error"));
    QVERIFY(endedInDialog);
    QVERIFY(Application->Terminated());
    // The request still logged off before the program ends.
    QCOMPARE(FServer->RecordLines().last(), QStringLiteral("logoff"));
    VerifyAfterRequest(seen);
}

// Three ways for the path to be missing: no file, no value of that name, and a value that is
// empty. All must give the same message.
void TestMain::noServerInstalled_data()
{
    QTest::addColumn<bool>("registryFile");
    QTest::addColumn<QByteArray>("values");
    QTest::newRow("no registry file") << false << QByteArray();
    QTest::newRow("no value") << true << QByteArray("\"Other\"=\"C:\\\\Brelan\"\n");
    QTest::newRow("empty value") << true << QByteArray("\"PATH\"=\"\"\n");
}

void TestMain::noServerInstalled()
{
    QFETCH(bool, registryFile);
    QFETCH(QByteArray, values);
    WriteRegistry(values);
    if (!registryFile)
        qputenv(RegistryVariable, FDir.filePath(QStringLiteral("none.reg")).toLocal8Bit());
    AddBrln();
    bool formShown = false;
    const QList<TSeenDialog> seen = StartProgram({[&](QWidget *Modal) {
        formShown = frmMain->isVisible();
        DefaultAnswer(Modal);
    }});
    const QString text = QStringLiteral("На локальному комп'ютері не встановлено сервер Oracle. Запуск патчу неможливий.");
    QCOMPARE(Summaries(seen), QStringList{Message(text, ErrorCaption)});
    QVERIFY(formShown);
    QVERIFY(Application->Terminated());
    QCOMPARE(frmMain->edtComputerName->text(), FHost);
}

// A registry file that cannot be read or parsed: its error in the platform's
// box, then the program ends as on a machine without the server.
void TestMain::registryFileBroken_data()
{
    QTest::addColumn<QString>("special");  // a file other than a plain one; empty: one holding contents
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("error");  // %1 the file
    QTest::addColumn<bool>("asOwner");   // only when the test does not run as root

    const QByteArray valid = RegistryHeader + ServerPath;
    const QString notRegular = QStringLiteral("Registry file %1 is not a regular file.");
    QByteArray utf16("\xFF\xFE");
    const QString text = QString::fromLatin1(valid);
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QTest::newRow("FIFO") << "fifo" << QByteArray() << notRegular << false;
    QTest::newRow("directory") << "directory" << QByteArray() << notRegular << false;
    QTest::newRow("device") << "/dev/zero" << QByteArray() << notRegular << false;
    QTest::newRow("link to itself") << "loop" << QByteArray()
                                    << "Registry file %1 cannot be read: Too many levels of symbolic links." << false;
    QTest::newRow("no read permission") << QString() << valid << "Registry file %1 cannot be read: Permission denied."
                                        << true;
    QTest::newRow("wrong header")
        << QString() << QByteArray("REGEDIT4\n") + valid.mid(valid.indexOf('\n'))
        << "Registry file %1, line 1: the file does not start with \"Windows Registry Editor Version 5.00\"" << false;
    QTest::newRow("syntax error after the value") << QString() << valid + "\n\"B\"=hex:01,zz\n"
                                                  << "Registry file %1, line 6: \"zz\" is not a hex byte." << false;
    QTest::newRow("UTF-16 cut in a character")
        << QString() << utf16 + 'x' << "Registry file %1, line 5: the UTF-16 text ends in half a character." << false;
    QTest::newRow("not UTF-8") << QString() << valid + "\"B\"=\"\xC0\xAF\"\n"
                               << "Registry file %1, line 5: the line is neither UTF-8 nor UTF-16 text." << false;
}

void TestMain::registryFileBroken()
{
    QFETCH(QString, special);
    QFETCH(QByteArray, contents);
    QFETCH(QString, error);
    QFETCH(bool, asOwner);
    if (asOwner && geteuid() == 0)
        QSKIP("root reads every file");
    QString path = FDir.filePath(QStringLiteral("registry.reg"));
    if (special.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        if (asOwner)
            QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
    } else {
        path = SpecialFile(special);
        qputenv(RegistryVariable, QFile::encodeName(path));
    }
    AddBrln();
    const QList<TSeenDialog> seen = StartProgram();
    const QString text = QStringLiteral("На локальному комп'ютері не встановлено сервер Oracle. Запуск патчу неможливий.");
    QCOMPARE(Summaries(seen), (QStringList{ErrorBox(error.arg(path)), Message(text, ErrorCaption)}));
    QVERIFY(Application->Terminated());
}

void TestMain::pathOfWrongType()
{
    WriteRegistry("\"PATH\"=dword:00000001\n");
    AddBrln();
    const QList<TSeenDialog> seen = StartProgram();
    // The platform's box adds a full stop only after a character above "." (not after the quote).
    QCOMPARE(Summaries(seen), QStringList{ErrorBox(QStringLiteral("Invalid data type for 'PATH'"))});
    QVERIFY(!Application->Terminated());
    QCOMPARE(frmMain->edtComputerName->text(), FHost);
    QVERIFY(frmMain->isVisible());
    // The form stays usable.
    const QList<TSeenDialog> request = Press();
    QCOMPARE(Summaries(request), QStringList{Message(SuccessMessage)});
    VerifyAfterRequest(request);
}

void TestMain::settingsBroken_data()
{
    QTest::addColumn<QString>("contents");  // empty: no file
    QTest::addColumn<QString>("key");       // the key the message names; empty for the file

    QTest::newRow("missing file") << QString() << QString();
    QTest::newRow("missing key") << "[Logon]\nIntegerPart=17\nFractionPart=7310512\nBase=3.3\nSubtrahend=12345.5\n"
                                 << "Divisor";
    QTest::newRow("key not a number")
        << "[Logon]\nIntegerPart=17\nFractionPart=7310512\nBase=3,3\nSubtrahend=12345.5\nDivisor=7\n"
        << "Base";
    QTest::newRow("integer with a fraction")
        << "[Logon]\nIntegerPart=17.5\nFractionPart=7310512\nBase=3.3\nSubtrahend=12345.5\nDivisor=7\n"
        << "IntegerPart";
}

void TestMain::settingsBroken()
{
    QFETCH(QString, contents);
    QFETCH(QString, key);
    const QString path = FDir.filePath(QStringLiteral("broken.ini"));
    // Earlier rows leave their file in the shared directory, and the row for a missing file needs
    // it gone.
    QFile::remove(path);
    if (!contents.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents.toUtf8());
    }
    // Replaces the path set by init, and has to be done before the form is shown, which already
    // reads the settings.
    qputenv(SettingsVariable, path.toLocal8Bit());
    AddBrln();
    const QList<TSeenDialog> atStart = StartProgram();
    QCOMPARE(atStart.size(), 1);
    const TSeenDialog error = atStart.first();
    QCOMPARE(error.Kind, QStringLiteral("ApplicationErrorBox"));
    QVERIFY2(error.Text.contains(path), qPrintable(error.Text));
    QVERIFY2(error.Text.contains(key), qPrintable(error.Text));
    // The message may name the file and the key but must not show a value from which the password
    // is derived.
    QVERIFY(!error.Text.contains(QStringLiteral("7310512")));
    QVERIFY(!Application->Terminated());
    QCOMPARE(frmMain->edtComputerName->text(), FHost);

    // No logon is tried with a made-up password. Enter, since the error leaves the click unhandled.
    const QList<TSeenDialog> seen = Drive([] { SendKey(frmMain->edtServiceName, Qt::Key_Return); });
    // The request reads the settings again and reports the same error as at the start.
    QCOMPARE(Summaries(seen), QStringList{error.Summary()});
    QVERIFY(FServer->Record().isEmpty());
    QVERIFY(MemoLines(frmMain->memOutput).isEmpty());
    VerifyAfterRequest(seen);
}

// What is not a plain file is refused without being read; a FIFO would block the program.
void TestMain::settingsNotAFile_data()
{
    QTest::addColumn<QString>("special");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("device") << "/dev/zero";
    QTest::newRow("directory") << "directory";
}

void TestMain::settingsNotAFile()
{
    QFETCH(QString, special);
    const QString path = SpecialFile(special);
    qputenv(SettingsVariable, QFile::encodeName(path));
    AddBrln();
    const QList<TSeenDialog> seen = StartProgram();
    const QString error = QStringLiteral("Не вдалося прочитати файл налаштувань \"%1\".").arg(path);
    QCOMPARE(Summaries(seen), QStringList{ErrorBox(error)});
    QVERIFY(!Application->Terminated());
}

void TestMain::passwordInLocale_data()
{
    QTest::addColumn<TSettingsText>("settings");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("password");

    // The two locales differ in the decimal separator, which is the part of the password under
    // test.
    const QLocale dot = QLocale::c(), comma(QLocale::Ukrainian);
    QTest::newRow("'.' locale") << Settings << dot << ReferencePassword(Settings, dot);
    QTest::newRow("',' locale") << Settings << comma << ReferencePassword(Settings, comma);
    // With no separator in the password, the expected text is the same in both locales.
    QTest::newRow("'.' locale, whole quotient") << IntegralSettings << dot << ReferencePassword(IntegralSettings, dot);
    QTest::newRow("',' locale, whole quotient") << IntegralSettings << comma << ReferencePassword(IntegralSettings, comma);
    QTest::newRow("'.' locale, by hand") << HandSettings << dot << "3.75";
    QTest::newRow("',' locale, by hand") << HandSettings << comma << "3,75";
}

void TestMain::passwordInLocale()
{
    QFETCH(TSettingsText, settings);
    QFETCH(QLocale, locale);
    QFETCH(QString, password);
    // The logon number is the same whatever the separator: only the password's own separator follows the locale.
    QCOMPARE(password, ReferencePassword(settings, QLocale::c()).replace(u'.', locale.decimalPoint()));
    // Has to be set before the form is created and shown, so that the program works in this locale
    // throughout. cleanup restores the old one.
    QLocale::setDefault(locale);
    WriteSettings(settings);
    // VerifyAfterRequest and AddBrln both use this field, so it must hold the row's password
    // before either is called.
    FPassword = password;
    AddBrln();
    StartProgram();
    const QList<TSeenDialog> seen = Press();
    // The account accepts no other password, so reaching the success message without a logon
    // dialog shows that the program derived exactly this text.
    QCOMPARE(Summaries(seen), QStringList{Message(SuccessMessage)});
    QCOMPARE(FServer->RecordLines().first(), QStringLiteral("logon brln@") + Database());
    VerifyAfterRequest(seen);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    TApplication app(argc, argv);
    TestMain tc;
    const int failed = RunVclTest(&tc, argc, argv);
    // The update request's paths once more, through the pack's Oracle client against the fake client library.
    ThroughClient = true;
    const QStringList paths{QStringLiteral("firstRun"),
                            QStringLiteral("secondRunFindsFixInPlace"),
                            QStringLiteral("versionCheck"),
                            QStringLiteral("failingScriptCommand"),
                            QStringLiteral("laterStageRaises"),
                            QStringLiteral("directLogonFails"),
                            QStringLiteral("logonDialogAsAnotherUser")};
    // Options carry over; functions named on the command line narrow the second pass too.
    QStringList options, named;
    bool narrowed = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString function = arg.section(u':', 0, 0);
        if (tc.metaObject()->indexOfMethod(QByteArray(function.toLatin1() + "()").constData()) >= 0) {
            narrowed = true;
            if (paths.contains(function))
                named << arg;
        } else {
            options << arg;
        }
    }
    if (narrowed && named.isEmpty())
        return failed;
    QStringList second{QString::fromLocal8Bit(argv[0])};
    second << options << (named.isEmpty() ? paths : named);
    return failed + QTest::qExec(&tc, second);
}
#include "tst_fMain.moc"
