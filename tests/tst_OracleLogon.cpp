// Tests of the pack's logon dialog against the scripted server.
#include "OracleLogon.h"
#include "ScriptedOracleServer.h"
#include "VclTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

using TStep = std::function<void(QWidget *Modal)>;

// Runs Steps on the modal windows that come up one after another.
void Drive(QList<TStep> Steps)
{
    // Ends the recursion. With no steps left nothing is armed, so one more modal window would go
    // unanswered.
    if (Steps.isEmpty())
        return;
    // The list is captured by value and shortened inside the handler, which is why the lambda is
    // mutable.
    WhenModal([Steps](QWidget *modal) mutable {
        const TStep step = Steps.takeFirst();
        // The next step is armed before the current one runs, because a click in the current step
        // may bring up the next window before it returns.
        Drive(Steps);
        step(modal);
    });
}

template <class T>
T *Child(QWidget *Modal, const char *Name)
{
    // Looks the control up by type and object name at any depth. A renamed control gives a null
    // pointer, which the steps below use without checking.
    return Modal->findChild<T *>(QLatin1String(Name));
}

// What a logon dialog showed, and its OK pressed with the password typed over.
struct TSeen
{
    QString Title, Username, Password, Database;
    QStringList Aliases;
    bool PasswordMasked = false;
    bool DatabaseShown = false, ConnectAsShown = false;
    int MaxVisible = 0;
};

// The defaults leave the dialog as it came up: a null Password keeps the text in the field and -1
// keeps the connect mode. Seen may be null. If given, it is written when the dialog appears, so it
// must live until Execute has returned.
TStep PressOk(TSeen *Seen, const QString &Password = QString(), int ConnectAs = -1)
{
    return [=](QWidget *modal) {
        auto *password = Child<QLineEdit>(modal, "edtPassword");
        auto *database = Child<QComboBox>(modal, "cmbDatabase");
        auto *connectAs = Child<QComboBox>(modal, "cmbConnectAs");
        if (Seen) {
            Seen->Title = modal->windowTitle();
            Seen->Username = Child<QLineEdit>(modal, "edtUsername")->text();
            Seen->Password = password->text();
            // Both the mode and the visible text are checked: "secret" has to appear as six
            // asterisks, not as another masking character.
            Seen->PasswordMasked = password->echoMode() == QLineEdit::Password
                                   && password->displayText() == QString(password->text().size(), u'*');
            Seen->Database = database->currentText();
            for (int i = 0; i < database->count(); ++i)
                Seen->Aliases.append(database->itemText(i));
            // The box also has to be editable, since a database such as host:1521/XE is not among
            // the aliases and must be typed.
            Seen->DatabaseShown = database->isVisible() && database->isEditable();
            Seen->ConnectAsShown = connectAs->isVisible();
            Seen->MaxVisible = database->maxVisibleItems();
        }
        if (!Password.isNull())
            password->setText(Password);
        if (ConnectAs >= 0)
            connectAs->setCurrentIndex(ConnectAs);
        // Comes last: everything above must be read and filled in before the click ends the
        // dialog.
        Child<QPushButton>(modal, "btnOK")->click();
    };
}

// Notes the text of a message box and closes it. Another kind of window, or a box with an icon,
// adds a marked text instead, so the comparison in the test fails and shows what came up.
TStep CloseBox(QStringList *Texts)
{
    return [=](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // A plain box: no icon.
        Texts->append(!box                                 ? QStringLiteral("(no message box)")
                      : box->icon() == QMessageBox::NoIcon ? box->text()
                                                           : QStringLiteral("(icon) ") + box->text());
        // An unexpected window is closed as well, or Execute would stay blocked in it.
        if (box)
            box->button(QMessageBox::Ok)->click();
        else
            modal->close();
    };
}

const QString Denied = QStringLiteral("ORA-01017: invalid username/password; logon denied");

}

// Execute() blocks in the dialog and its message boxes, so each test that shows them first queues
// its steps with Drive() and then calls it. The outcome is read from the session and from the
// server's record.
class tst_OracleLogon : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedOracleServer> FServer;
    std::unique_ptr<TOracleSession> FSession;
    std::unique_ptr<TOracleLogon> FLogon;

private slots:
    void init()
    {
        FServer = std::make_unique<ScriptedOracleServer>();
        FServer->Install();
        FServer->AddAccount({QStringLiteral("brln"), QStringLiteral("secret"), {QStringLiteral("host:1521/XE")}});
        FServer->AddAccount({QStringLiteral("sys"), QStringLiteral("pw"), {QStringLiteral("host:1521/XE")}, {}, true});
        // These names fill the drop-down list. They are not databases the accounts can log on to.
        FServer->SetAliases({QStringLiteral("XE"), QStringLiteral("ORCL")});
        FSession = std::make_unique<TOracleSession>();
        FSession->LogonUsername = QStringLiteral("brln");
        // Wrong on purpose: a test that just presses OK fails to log on, and one that needs
        // success sets or types the right password.
        FSession->LogonPassword = QStringLiteral("wrong");
        FSession->LogonDatabase = QStringLiteral("host:1521/XE");
        FLogon = std::make_unique<TOracleLogon>();
        FLogon->SetSession(FSession.get());
        FLogon->Options = ldDatabase | ldDatabaseList | ldConnectAs;
        FLogon->Caption = QStringLiteral("Підключення до бази");
    }
    void cleanup()
    {
        // Released in order of use: the logon dialog refers to the session, and the session to the
        // server.
        FLogon.reset();
        FSession.reset();
        FServer.reset();
        VCL_VERIFY_NOTHING_LEFT();
    }

    void okLogsOn()
    {
        TSeen seen;
        FSession->LogonPassword = QStringLiteral("secret");
        Drive({PressOk(&seen)});
        QVERIFY(FLogon->Execute());
        QVERIFY(FSession->Connected());
        QCOMPARE(seen.Title, QStringLiteral("Підключення до бази"));
        QCOMPARE(seen.Username, QStringLiteral("brln"));
        QCOMPARE(seen.Password, QStringLiteral("secret"));
        QVERIFY(seen.PasswordMasked);
        QCOMPARE(seen.Database, QStringLiteral("host:1521/XE"));
        QCOMPARE(seen.Aliases, QStringList({QStringLiteral("XE"), QStringLiteral("ORCL")}));
        QVERIFY(seen.DatabaseShown);
        QVERIFY(seen.ConnectAsShown);
        // The number of entries the drop-down shows at once, not the number of aliases, which is
        // two here.
        QCOMPARE(seen.MaxVisible, 8);
        QCOMPARE(FServer->RecordLines(), QStringList{QStringLiteral("logon brln@host:1521/XE")});
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Esc") << true;
    }
    void cancel()
    {
        QFETCH(bool, escape);
        Drive({[=](QWidget *modal) {
            if (escape)
                QTest::keyClick(modal, Qt::Key_Escape);
            else
                Child<QPushButton>(modal, "btnCancel")->click();
        }});
        QVERIFY(!FLogon->Execute());
        QVERIFY(!FSession->Connected());
        // Cancelling leaves no trace on the server, not even a failed logon.
        QVERIFY(FServer->Record().isEmpty());
    }

    void retryAfterFailedLogons()
    {
        TSeen first, second, third;
        QStringList boxes;
        // Five windows in turn: a dialog and an error box for each of the two bad passwords, then
        // the dialog that succeeds.
        Drive({PressOk(&first, QStringLiteral("bad1")), CloseBox(&boxes), PressOk(&second, QStringLiteral("bad2")),
               CloseBox(&boxes), PressOk(&third, QStringLiteral("secret"))});
        QVERIFY(FLogon->Execute());
        QVERIFY(FSession->Connected());
        QCOMPARE(boxes, QStringList({Denied, Denied}));
        // The dialog comes back filled from the session: what was typed last.
        QCOMPARE(first.Password, QStringLiteral("wrong"));
        QCOMPARE(second.Password, QStringLiteral("bad1"));
        QCOMPARE(third.Password, QStringLiteral("bad2"));
        QCOMPARE(third.Username, QStringLiteral("brln"));
        QCOMPARE(FServer->RecordLines().size(), 3);
    }

    void threeFailedLogonsEnd()
    {
        QStringList boxes;
        bool fourth = false;
        // The last box gets its own step, because what follows it matters. The watcher for a
        // fourth dialog is armed before the box is closed, so it would catch one that opens at
        // once.
        const TStep lastBox = [&](QWidget *modal) {
            // A fourth dialog would be cancelled here; none should come.
            WhenModal(
                [&](QWidget *dialog) {
                    fourth = true;
                    Child<QPushButton>(dialog, "btnCancel")->click();
                },
                300);
            CloseBox (&boxes)(modal);
        };
        Drive({PressOk(nullptr), CloseBox(&boxes), PressOk(nullptr), CloseBox(&boxes), PressOk(nullptr), lastBox});
        // Execute reports that OK was pressed, not that the logon worked. A caller has to ask the
        // session's Connected() as well, which is false here after three refusals.
        QVERIFY(FLogon->Execute());  // OK was pressed
        QVERIFY(!FSession->Connected());
        QCOMPARE(boxes, QStringList({Denied, Denied, Denied}));
        QCOMPARE(FServer->RecordLines(), QStringList(3, QStringLiteral("logon brln@host:1521/XE failed: ") + Denied));
        // Keeps events running for longer than the 300 given to the watcher, so that a dialog
        // coming up late would still set the flag before it is checked.
        QTest::qWait(400);
        QVERIFY(!fourth);
    }

    void connectAsSysdba()
    {
        FSession->LogonUsername = QStringLiteral("sys");
        FSession->LogonPassword = QStringLiteral("pw");
        // Leaves the password alone and picks entry 1 of the connect mode list, which has to end
        // up in the session as caSYSDBA.
        Drive({PressOk(nullptr, QString(), 1)});
        QVERIFY(FLogon->Execute());
        QCOMPARE(FSession->ConnectAs, TConnectAs::caSYSDBA);
        QCOMPARE(FServer->RecordLines(), QStringList{QStringLiteral("logon sys@host:1521/XE as SYSDBA")});
    }

    void loggedOnSessionLogsOnAgain()
    {
        FSession->LogonPassword = QStringLiteral("secret");
        FSession->SetConnected(true);
        // Nothing is changed in the dialog, yet OK still ends the existing connection and makes a
        // new one instead of keeping it.
        Drive({PressOk(nullptr)});
        QVERIFY(FLogon->Execute());
        QCOMPARE(FServer->RecordLines(), QStringList({QStringLiteral("logon brln@host:1521/XE"), QStringLiteral("logoff"),
                                                      QStringLiteral("logon brln@host:1521/XE")}));
    }

    void otherExceptionsLeaveExecute()
    {
        FServer->SetLoadError(QStringLiteral("Oracle client library could not be loaded"));
        // One step is enough, since a failure other than EOracleError is not shown in a box and
        // not retried: it leaves Execute after the first OK.
        Drive({PressOk(nullptr)});
        try {
            FLogon->Execute();
            QFAIL("no exception");
        } catch (const EOracleError &) {
            QFAIL("not an Oracle error");
        } catch (const Exception &e) {
            QCOMPARE(e.Message(), QStringLiteral("Oracle client library could not be loaded"));
        }
    }

    void withoutDatabaseAndConnectAs()
    {
        TSeen seen;
        FLogon->Options = {};
        FSession->LogonPassword = QStringLiteral("secret");
        FServer->SetAliases({});
        Drive({PressOk(&seen)});
        QVERIFY(FLogon->Execute());
        QVERIFY(!seen.DatabaseShown);
        QVERIFY(!seen.ConnectAsShown);
        // With the database field hidden, the session's own value must survive the dialog and be
        // used for the logon.
        QCOMPARE(FSession->LogonDatabase, QStringLiteral("host:1521/XE"));
    }

    void withoutSession()
    {
        FLogon->SetSession(nullptr);
        // No step is queued, so Execute must throw before it shows a dialog that nobody would
        // close.
        QVERIFY_THROWS_EXCEPTION(Exception, FLogon->Execute());
    }
};

VCL_TEST_MAIN(tst_OracleLogon)
#include "tst_OracleLogon.moc"
