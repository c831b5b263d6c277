// The logon dialog and its logon loop.
#include "OracleLogon.h"

#include "Forms.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Asks for logon details in a modal dialog and logs a session on, again and again until that
// succeeds, the user cancels or the retries are used up. Execute builds the dialog once; each
// round fills it from the session, runs it, stores the entries back and tries the logon, so the
// session carries the entries from round to round. The session can be destroyed while an event
// loop runs, hence the repeated tests of the guarded pointer. The modes below stand in the order
// of the connect-as box's items, which lets an index serve as the mode.
const TConnectAs ConnectModes[] = {TConnectAs::caNormal, TConnectAs::caSYSDBA, TConnectAs::caSYSOPER};

class TOracleLogonDialog : public QDialog
{
public:
    TOracleLogonDialog(QWidget *Parent, const TOracleLogon &Logon, const QStringList &Aliases) : QDialog(Parent)
    {
        setObjectName(QStringLiteral("frmOracleLogon"));
        setWindowTitle(Logon.Caption);
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);

        FUsername = new QLineEdit(this);
        FUsername->setObjectName(QStringLiteral("edtUsername"));
        FPassword = new QLineEdit(this);
        FPassword->setObjectName(QStringLiteral("edtPassword"));
        FPassword->setEchoMode(QLineEdit::Password);
        // Masked with asterisks, whatever the style's own mask character is.
        FPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
        FDatabase = new QComboBox(this);
        FDatabase->setObjectName(QStringLiteral("cmbDatabase"));
        FDatabase->setEditable(true);
        FDatabase->setInsertPolicy(QComboBox::NoInsert);
        // A count of 0 or less is raised to 1.
        FDatabase->setMaxVisibleItems(qMax(Logon.AliasDropDownCount, 1));
        FDatabase->addItems(Aliases);
        FConnectAs = new QComboBox(this);
        FConnectAs->setObjectName(QStringLiteral("cmbConnectAs"));
        FConnectAs->addItems({QStringLiteral("Normal"), QStringLiteral("SYSDBA"), QStringLiteral("SYSOPER")});

        auto *form = new QFormLayout;
        form->addRow(Label(QStringLiteral("lblUsername"), QStringLiteral("&Користувач"), FUsername), FUsername);
        form->addRow(Label(QStringLiteral("lblPassword"), QStringLiteral("&Пароль"), FPassword), FPassword);
        // Both boxes exist whatever the options say. One that is not offered is hidden explicitly,
        // and Store relies on that to leave the session's own setting alone.
        if (Logon.Options & ldDatabase)
            form->addRow(Label(QStringLiteral("lblDatabase"), QStringLiteral("&База даних"), FDatabase), FDatabase);
        else
            FDatabase->hide();
        if (Logon.Options & ldConnectAs)
            form->addRow(Label(QStringLiteral("lblConnectAs"), QStringLiteral("П&ідключитись як"), FConnectAs), FConnectAs);
        else
            FConnectAs->hide();

        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("btnOK"));
        ok->setDefault(true);
        auto *cancel = new QPushButton(QStringLiteral("Скасувати"), this);
        cancel->setObjectName(QStringLiteral("btnCancel"));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);

        auto *layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(buttons);
        // The user cannot resize the dialog; it keeps the size its layout asks for, so the minimum
        // width below widens the whole form.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        FUsername->setMinimumWidth(220);
    }

    // Runs before every round, because ClearPassword has emptied the password box after the
    // previous one.
    void Fill(const TOracleSession &Session)
    {
        FUsername->setText(Session.LogonUsername);
        FPassword->setText(Session.LogonPassword);
        // Set as text and not by picking an item, so a database that is not among the aliases is
        // shown too.
        FDatabase->setEditText(Session.LogonDatabase);
        for (int i = 0; i < 3; ++i)
            if (ConnectModes[i] == Session.ConnectAs)
                FConnectAs->setCurrentIndex(i);
        // Where the user name is known, the password is what is asked for.
        (FUsername->text().isEmpty() ? FUsername : FPassword)->setFocus();
    }

    void Store(TOracleSession &Session) const
    {
        Session.LogonUsername = FUsername->text();
        Session.LogonPassword = FPassword->text();
        // isHidden tells whether the box itself was hidden. isVisible would not do: the dialog is
        // closed by now, so it would be false for an offered box as well.
        if (!FDatabase->isHidden())
            Session.LogonDatabase = FDatabase->currentText();
        // A combo box without a selection has index -1; the bound makes that 0, caNormal, and
        // keeps the index inside the array.
        if (!FConnectAs->isHidden())
            Session.ConnectAs = ConnectModes[qBound(0, FConnectAs->currentIndex(), 2)];
    }

    // Wipes the password from the dialog once it is no longer needed.
    void ClearPassword() { FPassword->clear(); }

private:
    // The "&" in Text marks the shortcut letter that moves the focus to Buddy.
    QLabel *Label(const QString &Name, const QString &Text, QWidget *Buddy)
    {
        auto *label = new QLabel(Text, this);
        label->setObjectName(Name);
        label->setBuddy(Buddy);
        return label;
    }

    QLineEdit *FUsername = nullptr;
    QLineEdit *FPassword = nullptr;
    QComboBox *FDatabase = nullptr;
    QComboBox *FConnectAs = nullptr;
};

// A plain message box: the text and OK, no icon.
void ShowLogonError(QWidget *Parent, const QString &Text)
{
    // Without an Application object the box has an empty title.
    QMessageBox box(QMessageBox::NoIcon, Application ? Application->Title() : QString(), Text, QMessageBox::Ok, Parent);
    box.setObjectName(QStringLiteral("OracleLogonErrorBox"));
    box.exec();
}

}

TOracleLogon::TOracleLogon(QObject *Owner) : QObject(Owner)
{
}

TOracleLogon::~TOracleLogon() = default;

bool TOracleLogon::Execute()
{
    // Also the case when the session set earlier has been destroyed since, as the QPointer is then
    // null.
    if (!FSession)
        throw Exception(QStringLiteral("Session undefined"));
    const QStringList aliases = (Options & ldDatabaseList) ? GetOracleClient().Aliases() : QStringList();
    // A modal dialog already open is preferred as the parent, so that the logon dialog comes up
    // over it.
    QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    TOracleLogonDialog dialog(parent, *this, aliases);
    bool pressed = false;
    // Only failed logons count. With Retries = 2 the body runs with logons at 0, 1 and 2, and the
    // third failure makes it 3 and ends the loop. A negative Retries still allows one logon.
    for (int logons = 0; logons <= qMax(Retries, 0) && FSession;) {
        dialog.Fill(*FSession);
        // A session destroyed while the dialog was open is treated like a cancel, so Store never
        // gets a null session.
        const bool accepted = dialog.exec() == QDialog::Accepted && FSession;
        if (accepted)
            dialog.Store(*FSession);
        // Must follow Store, which reads the password box; it is cleared after a cancel too.
        dialog.ClearPassword();
        if (!accepted)
            break;
        pressed = true;
        // Stands outside the try, so an exception raised here leaves Execute and is not counted as
        // a failed logon.
        FSession->SetConnected(false);
        try {
            FSession->LogOn();
            break;
        } catch (const EOracleError &e) {
            ++logons;
            ShowLogonError(parent, e.Message());
        }
    }
    // True even when each logon failed: it says that OK was pressed, not that the session is
    // connected.
    return pressed;
}
