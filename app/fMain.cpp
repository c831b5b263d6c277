// The main form and the update request.
#include "fMain.h"

#include "Oracle.h"
#include "OracleLogon.h"
#include "OracleScript.h"
#include "StdCtrls.h"
#include "WinBase.h"
#include "dataMain.h"
#include "libDialogs.h"
#include "libErrorDlg.h"

#include <QLineEdit>
#include <QPointer>

#include <exception>

// Runs a one-button database update from a small form. The constructor ties the script, the logon
// dialog and the version query to one session, ossMain. Showing the form loads the logon settings
// and ends the program if the server is not installed on this machine. A click connects, checks
// the version, asks dmMain whether the work is already done, runs the script, then commits or
// rolls back, and disconnects. The script's callbacks write to memOutput and keep the first error
// in FScriptError for the closing message. dmMain must exist before the form is shown.
TfrmMain *frmMain = nullptr;
const QString LogonPasswordPlaceholder = QStringLiteral("x");

namespace {

const QString ErrorCaption = QStringLiteral("Помилка");
const QString NotAppliedMessage = QStringLiteral("Виникла помилка. Патч не було застосовано.");
const QString NotInstalledMessage = QStringLiteral("Виникла помилка. Патч не було застосовано.Патч не встановлено.");
const QString AlreadyAppliedMessage = QStringLiteral("Патч вже було застосовано. Повторний запуск патчу не має змісту.");
const QString SuccessMessage = QStringLiteral("Виправлення помилки 48136 успішно виконано.");

const QStringList CheckVersionBlock = {
    QStringLiteral("declare"),
    QStringLiteral("  v_version varchar2(12);"),
    QStringLiteral("begin"),
    QStringLiteral("  begin"),
    QStringLiteral("    select ds.setting_value"),
    QStringLiteral("      into v_version"),
    QStringLiteral("      from dict_setting ds"),
    QStringLiteral("     where ds.setting_id = 'PROGRAM_VERSION_BRLN';"),
    QStringLiteral("  exception"),
    QStringLiteral("    when no_data_found then"),
    QStringLiteral("      raise_application_error(-20002, 'Помилка! Не визначена версія бази програми!');"),
    QStringLiteral("  end;"),
    QStringLiteral("  if v_version is null or v_version not in ('1.1.3.4', '1.1.4.6') then"),
    QStringLiteral(
        "    raise_application_error(-20001, 'Помилка! Невірна версія бази програми, а саме: \"' || v_version || '\"');"),
    QStringLiteral("  end if;"),
    QStringLiteral("end;"),
};

// PL/SQL cannot hold a drop statement directly, hence execute immediate. With purge the table
// skips the recycle bin, so it cannot be brought back from there. The slash ends the block for the
// script runner.
const QStringList PatchScript = {
    QStringLiteral("begin"),
    QStringLiteral("execute immediate 'drop table XXX purge';"),
    QStringLiteral("end;"),
    QStringLiteral("/"),
};

// Returns the pointer with its own type, so an object can be created, named and assigned in one
// expression.
template <typename T>
T *Named(T *Object, const char *Name)
{
    Object->setObjectName(QLatin1String(Name));
    return Object;
}

// A wrapped label keeps the given Bounds, so they are set again once the caption is in; an
// unwrapped one is left to size itself to its caption.
TLabel *MakeLabel(QWidget *Form, const char *Name, const QRect &Bounds, const QString &Caption, bool Wrapped)
{
    auto *label = Named(new TLabel(Form), Name);
    label->AutoSize = !Wrapped;
    label->WordWrap = Wrapped;
    label->setGeometry(Bounds);
    label->SetCaption(Caption);
    if (Wrapped)
        label->setGeometry(Bounds);
    return label;
}

QLineEdit *MakeEdit(QWidget *Form, const char *Name, const QRect &Bounds, const QString &Text)
{
    auto *edit = Named(new QLineEdit(Form), Name);
    edit->setGeometry(Bounds);
    edit->setText(Text);
    return edit;
}

}  // namespace

// The session is created before the components that are given it. Objects made with this as parent
// are deleted by Qt together with the form, so nothing here is freed by hand.
TfrmMain::TfrmMain(QWidget *Parent) : TForm(Parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Патч виправлення помилки 48136"));
    SetBorderStyle(TBorderStyle::bsSingle);
    SetClientSize(264, 458);
    SetScreenCenter(true);
    setFont(DesktopFont(11));

    ossMain = Named(new TOracleSession(this), "ossMain");
    ossMain->IsolationLevel = TIsolationLevel::ilReadCommitted;
    ossMain->LogonPassword = LogonPasswordPlaceholder;

    lblServerOnly = MakeLabel(this, "lblServerOnly", QRect(7, 8, 258, 57),
                              QStringLiteral("Увага! \rПатч запускається \rлише на сервері Oracle."), true);
    lblServerOnly->setFont(DesktopFont(11, true));
    lblComputerName = MakeLabel(this, "lblComputerName", QRect(8, 72, 249, 33),
                                QStringLiteral("Назва компютера (його ІР адреса), на якому встановлено сервер оракл"), true);
    edtComputerName = MakeEdit(this, "edtComputerName", QRect(8, 104, 249, 21), QString());
    lblPort = MakeLabel(this, "lblPort", QRect(8, 128, 58, 13), QStringLiteral("Порт оракл"), false);
    edtPORT = MakeEdit(this, "edtPORT", QRect(8, 144, 249, 21), QStringLiteral("1521"));
    lblService = MakeLabel(this, "lblService", QRect(8, 168, 72, 13), QStringLiteral("Назва сервісу"), false);
    edtServiceName = MakeEdit(this, "edtServiceName", QRect(8, 184, 249, 21), QStringLiteral("XE"));

    btnBrelan = Named(new TButton(this), "btnBrelan");
    btnBrelan->setGeometry(8, 216, 249, 25);
    btnBrelan->setText(QStringLiteral("Виконати оновлення"));
    btnBrelan->SetDefault(true);
    btnBrelan->OnClick = [this](QObject *Sender) { btnBrelanClick(Sender); };

    memOutput = Named(new TMemo(this), "memOutput");
    memOutput->setGeometry(8, 248, 249, 201);
    memOutput->setReadOnly(true);
    memOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memOutput->setFrameShape(QFrame::Box);
    memOutput->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    // Each call puts its second widget right after its first, so the pairs must be chained in this
    // order.
    setTabOrder(edtComputerName, edtPORT);
    setTabOrder(edtPORT, edtServiceName);
    setTabOrder(edtServiceName, btnBrelan);
    setTabOrder(btnBrelan, memOutput);

    osPatchScript = Named(new TOracleScript(this), "osPatchScript");
    osPatchScript->SetSession(ossMain);
    osPatchScript->Lines = PatchScript;
    osPatchScript->OutputOptions = ooSQL | ooNonSQL | ooData | ooFeedback | ooError;
    // The script may go on after a failed command, so one run can report several errors;
    // osPatchScriptError keeps the first.
    osPatchScript->ExitOnError = false;
    // The transaction is ended by RunUpdate, which commits or rolls back by the result of Execute.
    osPatchScript->AutoCommit = false;
    osPatchScript->ScanVariables = true;
    osPatchScript->ColWidth = 40;
    osPatchScript->Debug = false;
    // The callbacks hand over osPatchScript itself because the sender arrives as a plain QObject,
    // while the handlers need the script's type.
    osPatchScript->OnCommand = [this](QObject *, bool &Handled) { osPatchScriptCommand(osPatchScript, Handled); };
    osPatchScript->OnOutput = [this](QObject *, const QString &Msg) { osPatchScriptOutput(osPatchScript, Msg); };
    osPatchScript->OnError = [this](QObject *) { osPatchScriptError(osPatchScript); };

    olgnMain = Named(new TOracleLogon(this), "olgnMain");
    olgnMain->SetSession(ossMain);
    olgnMain->Options = ldDatabase | ldDatabaseList | ldConnectAs;
    olgnMain->Caption = QStringLiteral("Підключення до бази");
    olgnMain->Retries = 2;
    olgnMain->AliasDropDownCount = 8;

    oqryCheckVersion = Named(new TOracleQuery(this), "oqryCheckVersion");
    oqryCheckVersion->SetSession(ossMain);
    oqryCheckVersion->SQL = CheckVersionBlock;
    oqryCheckVersion->SetDebug(false);

    OnShow = [this](QObject *Sender) { FormShow(Sender); };
}

// FLogonValue is valid only while FSettings holds a value. FSettings is emptied first and filled
// last, so an error from the file or from LogonNumber leaves it empty, and ConnectToDatabase takes
// that as the sign to load again.
void TfrmMain::LoadSettings()
{
    FSettings.reset();
    const TLogonSettings settings = LoadLogonSettings();
    FLogonValue = LogonNumber(settings);
    FSettings = settings;
}

void TfrmMain::FormShow(QObject *)
{
    // A settings error is reported after the server check, so that the
    // program still refuses to run on a machine without the server.
    // Kept as thrown, so its class reaches the handler too.
    std::exception_ptr settingsError;
    try {
        LoadSettings();
    } catch (const Exception &) {
        settingsError = std::current_exception();
    }
    edtComputerName->setText(GetLocalComputerName());
    if (!dmMain->IsServerInstalled()) {
        ShowMsgDlg(QStringLiteral("На локальному комп'ютері не встановлено сервер Oracle. Запуск патчу неможливий"), mkError,
                   TMsgButtonKinds(1u << mbkOk), 0, QString());
        Application->Terminate();
        return;
    }
    if (settingsError)
        std::rethrow_exception(settingsError);
}

// The buffer starts zeroed, so if the call writes nothing the name comes out empty. The length
// search stops at the end of the buffer even when no terminator is found.
QString GetLocalComputerName()
{
    char buffer[256] = {};
    quint32 size = sizeof buffer;
    GetComputerNameA(buffer, &size);
    return QString::fromLocal8Bit(buffer, int(qstrnlen(buffer, sizeof buffer)));
}

// Tries the derived password first and opens the logon dialog only when that logon fails. A dialog
// closed without a connection gives false with no message; an exception from the dialog gives
// false after an error box.
bool TfrmMain::ConnectToDatabase()
{
    ossMain->SetConnected(false);
    const QString host = edtComputerName->text();
    const QString port = edtPORT->text();
    const QString service = edtServiceName->text();
    // Host "srv", port "1521" and service "XE" give "srv:1521/XE". Only when host and port are
    // both empty is the service text used alone, so that it can be a name Oracle resolves itself.
    ossMain->LogonDatabase = host.isEmpty() && port.isEmpty() ? service : host + u':' + port + u'/' + service;
    ossMain->LogonUsername = QStringLiteral("brln");
    // Settings that failed to load at start are read again, so a mended file
    // counts; a broken one raises its error and no logon is tried.
    if (!FSettings)
        LoadSettings();
    // Assigned only once loading and derivation have succeeded, so an error in either leaves the
    // placeholder in the session.
    ossMain->LogonPassword = DerivePassword(FLogonValue, *FSettings);
    try {
        ossMain->SetConnected(true);
    } catch (const Exception &) {
        try {
            ShowLogonDialog();
        } catch (const Exception &e) {
            // The derived password never outlives the attempt.
            ossMain->LogonPassword = LogonPasswordPlaceholder;
            ShowErrorDlg(ErrorCaption, QStringLiteral("Виникла помилка при підключенні до бази даних!Патч не встановлено."),
                         e.Message(), 0);
            return false;
        }
    }
    // Reached after a direct logon and after a dialog that ended without an exception. The
    // dialog's result is not read, because Connected() tells the outcome for both.
    ossMain->LogonPassword = LogonPasswordPlaceholder;
    return ossMain->Connected();
}

bool TfrmMain::ShowLogonDialog()
{
    return olgnMain->Execute();
}

// The session is closed after a normal end and after an exception, which is passed on. The dialogs
// of RunUpdate may process events in which the form is destroyed, so ossMain is touched only while
// self still points to the form.
void TfrmMain::btnBrelanClick(QObject *)
{
    QPointer<TfrmMain> self(this);
    try {
        RunUpdate();
    } catch (...) {
        if (self)
            ossMain->SetConnected(false);
        throw;
    }
    if (self)
        ossMain->SetConnected(false);
}

// The connection stands outside both try blocks: a settings error raised there leaves this method,
// while errors of the later steps end in an error box.
void TfrmMain::RunUpdate()
{
    if (!ConnectToDatabase())
        return;
    try {
        oqryCheckVersion->Execute();
    } catch (const Exception &e) {
        ShowErrorDlg(ErrorCaption, NotAppliedMessage, e.Message(), 0);
        return;
    }
    try {
        // The check counts the table in the session's schema. A count of 0 means there is nothing
        // left to drop, so the script is not run.
        if (dmMain->IsPatchApplied(ossMain)) {
            ShowMsgDlg(AlreadyAppliedMessage, mkInformation, TMsgButtonKinds(1u << mbkOk), 0, QString());
            AppendMemoLine(memOutput, AlreadyAppliedMessage);
            return;
        }
        // osPatchScriptError fills only an empty text, so without this a second click could show
        // the error of the first.
        FScriptError.clear();
        if (osPatchScript->Execute()) {
            // Success is announced only after the commit has returned; a commit that throws goes
            // to the handler below.
            ossMain->Commit();
            ShowMsgDlg(SuccessMessage, mkInformation, TMsgButtonKinds(1u << mbkOk), 0, QString());
        } else {
            // A failed command means the fix is not in place: nothing of the run is kept.
            ossMain->Rollback();
            ShowErrorDlg(ErrorCaption, NotInstalledMessage, FScriptError, 0);
        }
    } catch (const Exception &e) {
        ShowErrorDlg(ErrorCaption, NotInstalledMessage, e.Message(), 0);
    }
}

// Handled is left as it came: the handler only logs the command.
void TfrmMain::osPatchScriptCommand(TOracleScript *Sender, bool &)
{
    AppendMemoLine(memOutput, Sender->CurrentCommand()->Text());
}

void TfrmMain::osPatchScriptOutput(TOracleScript *, const QString &Msg)
{
    AppendMemoLine(memOutput, Msg);
}

// The first message is kept for the error box, since later failures may only follow from it; the
// log gets them all.
void TfrmMain::osPatchScriptError(TOracleScript *Sender)
{
    const QString message = Sender->CurrentCommand()->ErrorMessage;
    if (FScriptError.isEmpty())
        FScriptError = message;
    AppendMemoLine(memOutput, message);
}
