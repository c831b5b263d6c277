// The query debug viewer: the snapshot of a query about to run, the viewer
// form with the previous statement and the clipboard, and the hand-over to
// PL/SQL Developer.
#include "OracleQueryDebug.h"

#include "Classes.h"
#include "Oracle.h"
#include "OracleRegistry.h"
#include "QueryDebugGlyphs.h"
#include "StdCtrls.h"
#include "Variants.h"
#include "WinBase.h"
#include "WinUser.h"
#include "libMessageMemo.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QToolButton>
#include <cstring>
#include <memory>

// Captures a query about to run as a text snapshot and shows it in a modal viewer, where the user
// can flip to the previously shown statement, copy the text or hand the query to PL/SQL Developer.
// ShowQueryDebug drives it: it copies the remembered snapshot, loads a new one, remembers that for
// next time and opens the form. The form borrows both snapshots through plain pointers, so they
// have to outlive the modal run. This pointer and the flag below carry state from one viewer to
// the next.
TDebugQueryInfo *PreviousQueryInfo = nullptr;
bool CopyToClipboardChecked = false;

namespace {

const char *const PLSQLDevWindowClass = "TPLSQLDevForm";
// Used twice in SendToPLSQLDeveloper, as the name of the shared memory and as the string of the
// registered window message, so both uses change together.
const char *const PLSQLDevInterfaceName = "PLSQLDevInterface";
const char *const PLSQLDevCommandKey = "PL/SQL Developer\\Shell\\Open\\Command";
constexpr WPARAM PLSQLDevInterfaceCommand = 1000;

// The remembered statement goes with the program.
struct TPreviousQueryInfoRelease
{
    // PreviousQueryInfo is a plain pointer without a destructor of its own, so it is still
    // readable here at program exit. When no viewer ever opened it is nullptr and the delete does
    // nothing.
    ~TPreviousQueryInfoRelease()
    {
        delete PreviousQueryInfo;
        PreviousQueryInfo = nullptr;
    }
} PreviousQueryInfoRelease;

// The button belongs to Parent. At 26 pixels wide, the one placed at 4 ends at 30 and the one at
// 36 ends at 62, just before the check box at 69.
QToolButton *SpeedButton(QWidget *Parent, const char *Name, int Left, const QString &Hint, const QIcon &Glyph)
{
    auto *button = new QToolButton(Parent);
    button->setObjectName(Name);
    button->setGeometry(Left, 7, 26, 26);
    button->setToolTip(Hint);
    button->setIcon(Glyph);
    button->setIconSize(QSize(16, 16));
    // A speed button is no window control: it never takes the focus.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The platform's message box for an error: caption "Error", one OK button.
void ErrorMessageDlg(const QString &Msg)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), Msg, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("MessageDlg"));
    box.exec();
}

// Unmaps the view and closes the mapping however the hand-over ends.
struct TSharedMemoryRelease
{
    HANDLE Mapping = 0;
    void *View = nullptr;
    ~TSharedMemoryRelease()
    {
        if (View)
            UnmapViewOfFile(View);
        CloseHandle(Mapping);
    }
};

}  // namespace

void TDebugQueryInfo::LoadFromQuery(TOracleQuery *Query)
{
    Reset();
    AddInterfaceItem(QStringLiteral("Oracle Component Kit"));
    AddInterfaceItem(Query->Name() + u' ' + QString::number(GetTickCount()));
    AddInterfaceItem(StringsText(Query->SQL));
    for (int i = 0; i < Query->VariableCount(); ++i) {
        const QString name = Query->VariableName(i);
        AddInterfaceItem(name);
        AddInterfaceItem(QString::number(int(Query->VariableType(i))));
        const QVariant value = Query->GetVariable(name);
        // An array (a PL/SQL table) has no text: the conversion raises and no viewer comes up.
        AddInterfaceItem(VarIsNull(value) || VarIsEmpty(value) ? QString() : VarToStr(value));
    }

    DisplayText = QueryDisplayText(*Query);
    FormCaption = Query->Owner() ? Query->Owner()->objectName() : Query->Name();

    if (const TOracleSession *session = Query->Session()) {
        Username = session->LogonUsername;
        Password = session->LogonPassword;
        Database = session->LogonDatabase;
    }
}

QString QueryDisplayText(const TOracleQuery &Query)
{
    QString lines;
    const TVariables &variables = Query.Variables();
    for (int i = 0; i < variables.Count(); ++i)
        lines += u'\r' + variables.Items(i).Name() + QStringLiteral(" = ") + variables.Items(i).ValueText();
    return StringsText(Query.SQL) + lines;
}

// An empty string still adds its terminating zero byte, so a Null variable keeps its place and the
// items after it do not shift. "ID" adds three bytes.
void TDebugQueryInfo::AddInterfaceItem(const QString &S)
{
    InterfaceData += ToAnsi(S);
    InterfaceData += '\0';
}

// LoadFromQuery depends on this: AddInterfaceItem only appends, so without the reset a second load
// would follow the first one's items.
void TDebugQueryInfo::Reset()
{
    DisplayText.clear();
    FormCaption.clear();
    InterfaceData.clear();
    Password.clear();
    Username.clear();
    Database.clear();
}

// Copies field by field, so a field added to the class has to be added here and in Reset too.
// ShowQueryDebug uses it in both directions, from and to the remembered statement.
void TDebugQueryInfo::Assign(const TDebugQueryInfo *Source)
{
    if (!Source)
        throw Exception(QStringLiteral("Cannot assign object of TDebugQueryInfo from nil"));
    DisplayText = Source->DisplayText;
    FormCaption = Source->FormCaption;
    InterfaceData = Source->InterfaceData;
    Password = Source->Password;
    Username = Source->Username;
    Database = Source->Database;
}

TfrmQueryDebug::TfrmQueryDebug(QWidget *Parent) : TForm(Parent)
{
    SetUpMemoForm(this, "frmQueryDebug");
    memDetail = CreateDetailMemo(this);
    memDetail->OnKeyDown = [this](QObject *Sender, quint16 &Key, Qt::KeyboardModifiers Shift) {
        memErrorKeyDown(Sender, Key, Shift);
    };
    pnlBottom = CreateBottomStrip(this);

    btnOk = new TButton(pnlBottom);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(390, 8, 75, 25);
    btnOk->setText(QStringLiteral("Ok"));
    btnOk->ModalResult = mrOk;
    btnOk->SetDefault(true);
    btnOk->Cancel = true;
    AnchorInStrip(btnOk, true);

    const QPixmap send = SendGlyph();
    QIcon sendIcon(send);
    sendIcon.addPixmap(GreyedGlyph(send), QIcon::Disabled);
    spbSendToPLSQL = SpeedButton(pnlBottom, "spbSendToPLSQL", 4, QStringLiteral("Відправити до PL/SQL Developer"), sendIcon);
    connect(spbSendToPLSQL, &QToolButton::clicked, this,
            [this]() { CallHandler([this] { SendToPLSQLDeveloper(spbSendToPLSQL); }); });

    cbCopyToClipboard = new QCheckBox(QStringLiteral("Копіювати в буфер обміну"), pnlBottom);
    cbCopyToClipboard->setObjectName(QStringLiteral("cbCopyToClipboard"));
    cbCopyToClipboard->setGeometry(69, 12, 156, 17);

    spbPreviousQuery = SpeedButton(pnlBottom, "spbPreviousQuery", 36, QStringLiteral("Показати передостаннній запит"),
                                   QIcon(PreviousGlyph()));
    // Each click flips the latch before the handler runs.
    spbPreviousQuery->setCheckable(true);
    connect(spbPreviousQuery, &QToolButton::clicked, this,
            [this]() { CallHandler([this] { spbPreviousQueryClick(spbPreviousQuery); }); });

    LayOutMemoForm(this, memDetail, pnlBottom);
    setTabOrder(btnOk, cbCopyToClipboard);
    btnOk->setFocus();
}

void TfrmQueryDebug::memErrorKeyDown(QObject *Sender, quint16 &Key, Qt::KeyboardModifiers Shift)
{
    SelectAllOnCtrlA(Sender, Key, Shift, memDetail);
}

// Shows the snapshot the latch selects. In the previous view the check box is disabled, as the
// clipboard receives the current statement whichever view is showing. On the first viewer
// FPreviousInfo is nullptr: the memo goes empty and sending is disabled.
void TfrmQueryDebug::spbPreviousQueryClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    if (spbPreviousQuery->isChecked()) {
        FillFromQueryInfo(FPreviousInfo);
        cbCopyToClipboard->setEnabled(false);
        spbSendToPLSQL->setEnabled(FPreviousInfo != nullptr);
    } else {
        FillFromQueryInfo(FCurrentInfo);
        cbCopyToClipboard->setEnabled(true);
        spbSendToPLSQL->setEnabled(true);
    }
}

void TfrmQueryDebug::SendToPLSQLDeveloper(QObject *Sender)
{
    Q_UNUSED(Sender);
    const TDebugQueryInfo *info = spbPreviousQuery->isChecked() ? FPreviousInfo : FCurrentInfo;
    if (!info)
        return;

    HWND window = FindWindowA(PLSQLDevWindowClass);
    if (!window) {
        const QString start = ReadRegistryString(HKEY_CLASSES_ROOT, QString::fromLatin1(PLSQLDevCommandKey), QString());
        // Without a registered command the logon text would be taken for the
        // program to run: nothing is started, and the lookup below fails.
        if (!start.trimmed().isEmpty()) {
            // The command line holds the password PL/SQL Developer logs on with: it goes to the program and nowhere else.
            WinExec(ToAnsi(PLSQLDevCommandLine(start, *info)), SW_SHOW);
        }
        window = FindWindowA(PLSQLDevWindowClass);
    }
    if (!window) {
        ErrorMessageDlg(QStringLiteral("Не вдається знайти PLSQL Developer"));
        return;
    }

    const QByteArray buffer = info->InterfaceData;
    const auto length = quint32(buffer.size());
    TSharedMemoryRelease memory;
    memory.Mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, length, PLSQLDevInterfaceName);
    if (!memory.Mapping)
        return;
    memory.View = MapViewOfFile(memory.Mapping, FILE_MAP_WRITE, 0, 0, length);
    if (!memory.View)
        return;
    std::memcpy(memory.View, buffer.constData(), length);
    const UINT message = RegisterWindowMessageA(PLSQLDevInterfaceName);
    SendMessageA(window, message, PLSQLDevInterfaceCommand, LPARAM(length));
    SetForegroundWindow(window);
}

void TfrmQueryDebug::FillFromQueryInfo(const TDebugQueryInfo *Info)
{
    if (Info) {
        SetMemoText(memDetail, Info->DisplayText);
        setWindowTitle(Info->FormCaption);
    } else {
        SetMemoText(memDetail, QString());
        setWindowTitle(QString());
    }
}

QString PLSQLDevCommandLine(const QString &StartCommand, const TDebugQueryInfo &Info)
{
    QString logon = Info.Username + u'/' + Info.Password;
    if (!Info.Database.isEmpty())
        logon += u'@' + Info.Database;
    return StartCommand + QStringLiteral(" userid=") + logon;
}

// With a null Query and ForgetPrevious set, this just drops the remembered statement. The call
// returns when the user closes the viewer, which holds up the execution that led here.
void ShowQueryDebug(TOracleQuery *Query, bool ForgetPrevious)
{
    if (ForgetPrevious && PreviousQueryInfo) {
        delete PreviousQueryInfo;
        PreviousQueryInfo = nullptr;
    }
    if (!Query)
        return;

    // Released in reverse order: the current info, the previous one, then the form.
    auto form = std::make_unique<TfrmQueryDebug>();
    std::unique_ptr<TDebugQueryInfo> previous;
    // A copy is needed because PreviousQueryInfo is overwritten with the current statement before
    // the form opens. When B runs after A, the form gets A as previous while PreviousQueryInfo
    // already holds B.
    if (PreviousQueryInfo)
        previous = std::make_unique<TDebugQueryInfo>();
    auto current = std::make_unique<TDebugQueryInfo>();
    form->FPreviousInfo = previous.get();
    form->FCurrentInfo = current.get();
    if (previous)
        previous->Assign(PreviousQueryInfo);
    current->LoadFromQuery(Query);
    if (!PreviousQueryInfo)
        PreviousQueryInfo = new TDebugQueryInfo;
    PreviousQueryInfo->Assign(current.get());

    form->cbCopyToClipboard->setChecked(CopyToClipboardChecked);
    form->FillFromQueryInfo(current.get());
    form->ShowModal();

    // The box is read after the modal run, so its final state decides about the clipboard and
    // becomes the preset of the next viewer.
    CopyToClipboardChecked = form->cbCopyToClipboard->isChecked();
    if (CopyToClipboardChecked)
        QGuiApplication::clipboard()->setText(current->DisplayText);
}
