// Tests of the message box: button table, layout, captions, Esc, hot keys, copy.
#include "libDialogs.h"

#include "VclTest.h"

#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QSpontaneKeyEvent>
#include <memory>

namespace {

// The number of a kind is both its bit here and its row in MsgButtonTable, so the order of the
// kinds must match the order of the table.
constexpr TMsgButtonKinds Bit(TMsgButtonKind Kind)
{
    return TMsgButtonKinds(1u << Kind);
}
// Bits 0 to 12, one for each of the thirteen rows of MsgButtonTable. A fourteenth kind would need
// a wider mask here.
constexpr TMsgButtonKinds AllButtons = 0x1FFF;
// The result column value for "the dialog stayed open".
constexpr int StaysOpen = -1;

// Only direct children are taken, in the order of the dialog's child list. The tests use a
// position in this list as the button's place in the row; thirteenButtonsRow checks that the two
// agree from left to right.
QList<TFlatButton *> ButtonsOf(const QWidget *Dialog)
{
    return Dialog->findChildren<TFlatButton *>(Qt::FindDirectChildrenOnly);
}

// The captions keep their ampersands, so they can be compared directly with the table's captions.
QStringList CaptionsOf(const QWidget *Dialog)
{
    QStringList captions;
    for (const TFlatButton *button : ButtonsOf(Dialog))
        captions << button->Caption();
    return captions;
}

// A dialog without buttons may have no focused control; the key then goes to the dialog itself.
QWidget *KeyTarget(QWidget *Dialog)
{
    return Dialog->focusWidget() ? Dialog->focusWidget() : Dialog;
}

// Creates the dialog without showing it, so layout and properties can be read with no modal loop.
// The caller owns the result, and it has to be gone before cleanup() runs.
std::unique_ptr<TfrmMessageDlg> Build(const QString &Msg, TMsgDlgKind Kind, TMsgButtonKinds Buttons,
                                      const QString &Caption = QString())
{
    TMsgBtnInfoArray list;
    // Going up through the kinds gives the list the table's order whatever order the bits were
    // joined in. Bits above mbkHelp are never looked at.
    for (int kind = mbkYes; kind <= mbkHelp; ++kind)
        if (Buttons & (1u << kind))
            list << MsgButtonTable[kind];
    return std::unique_ptr<TfrmMessageDlg>(TfrmMessageDlg::CreateEx(Application, Msg, Kind, list, 0, Caption));
}

// Measures one line in the dialog's font size; DT_CALCRECT computes the rectangle without drawing.
// The expected heights are built on this value, so they follow the installed font instead of a
// fixed number of pixels.
int LineHeight()
{
    return CalcTextRect(DesktopFont(13), QStringLiteral("."), TRect{}, DT_CALCRECT).Height();
}

// Shows the dialog, sends one key to its focused control and reports the result,
// or StaysOpen when the key left it open (it is closed by the close box then).
int ResultOfKey(TMsgButtonKinds Buttons, TMsgDlgKind Kind, int QtKey, Qt::KeyboardModifiers Mods,
                const QString &Text = QString(), quint32 ScanCode = 0)
{
    // The callback runs while ShowMsgDlg is still waiting in its modal loop, so it hands its
    // finding over through this captured variable.
    bool open = false;
    TModalDriver driver([&](QWidget *modal) {
        // The key may close and destroy the dialog while events are processed. The guarded pointer
        // turns null in that case, and it is tested before ModalResult() is read.
        QPointer<QWidget> dialog(modal);
        SendKey(KeyTarget(modal), QtKey, Mods, Text, ScanCode);
        // Lets anything the key has queued, such as a posted close, happen before the state is
        // read.
        QCoreApplication::processEvents();
        open = dialog && static_cast<TfrmMessageDlg *>(modal)->ModalResult() == 0;
        if (open)
            modal->close();
    });
    const int result = ShowMsgDlg(QStringLiteral("Повідомлення"), Kind, Buttons, 0, QString());
    // Closing by the close box returns 2, the same number that Esc or the Cancel button can give.
    // Without the separate value -1, a key that did nothing would look like one that cancelled.
    return open ? StaysOpen : result;
}

}  // namespace

// Qt Test runs the private slots as tests, in the order of declaration. A slot whose name ends in
// _data fills the table of rows for the slot of the same name, which then runs once for each row.
class tst_libDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void finishSentence_data();
    void finishSentence();
    void buttonTable();
    void buttonOrder_data();
    void buttonOrder();
    void buttonResult_data();
    void buttonResult();
    void emptySetClosedByCloseBox();
    void helpLeavesDialogOpen();
    void firstButtonHasFocus();

    void emptyMessageHeight();
    void twoLineMessage();
    void thirteenButtonsRow();
    void oneButtonCentred();
    void ampersandsInMessage();
    void captionByKind_data();
    void captionByKind();
    void customKind();
    void iconIsTransparent();
    void formIsButtonFace();
    void topmostFixedDialog();

    void escape_data();
    void escape();
    void hotKeys_data();
    void hotKeys();
    void copy_data();
    void copy();
};

void tst_libDialogs::initTestCase()
{
    // The dialog of kind mkCustom falls back to this title when no caption is given; the "custom"
    // row of captionByKind_data expects the same text.
    Application->SetTitle(QStringLiteral("patch_48136"));
}

// Qt Test calls this after each test function and after each data row, so a dialog must not
// outlive the row that made it.
void tst_libDialogs::cleanup()
{
    VCL_VERIFY_NOTHING_LEFT();
}

// Taken together the rows give one rule: the run of full stops, exclamation marks, question marks
// and spaces at the end is cut off, then one mark is added. That mark is a question mark if the
// run held one anywhere, otherwise a full stop. "Так!?" loses "!?" and becomes "Так?", while
// "Увага!!" becomes "Увага."
void tst_libDialogs::finishSentence_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << ".";
    QTest::newRow("one full stop") << "Готово."
                                   << "Готово.";
    QTest::newRow("several full stops") << "Готово..."
                                        << "Готово.";
    QTest::newRow("exclamation marks") << "Увага!!"
                                       << "Увага.";
    QTest::newRow("question then exclamation") << "Так?!"
                                               << "Так?";
    QTest::newRow("exclamation then question") << "Так!?"
                                               << "Так?";
    QTest::newRow("full stop space question") << "Так. ?"
                                              << "Так?";
    QTest::newRow("trailing spaces") << "Так   "
                                     << "Так.";
    QTest::newRow("only stops and spaces") << ". !. "
                                           << ".";
    QTest::newRow("only marks with question") << "!?."
                                              << "?";
    // The question mark here is followed by a word, so it is not part of the final run and does
    // not decide the added mark.
    QTest::newRow("punctuation inside stays") << "Що? Так"
                                              << "Що? Так.";
    // Of the white space only the plain space is cut. Line breaks, tabs and the no-break space end
    // the run, so the full stop lands after them.
    QTest::newRow("line break") << "Рядок\r\n"
                                << "Рядок\r\n.";
    QTest::newRow("lone LF") << "Рядок\n"
                             << "Рядок\n.";
    QTest::newRow("tab") << "Рядок\t"
                         << "Рядок\t.";
    QTest::newRow("comma") << "Рядок, "
                           << "Рядок,.";
    QTest::newRow("colon") << "Рядок:"
                           << "Рядок:.";
    QTest::newRow("closing quote") << "\"Рядок\""
                                   << "\"Рядок\".";
    QTest::newRow("no-break space") << QStringLiteral("Рядок\u00A0") << QStringLiteral("Рядок\u00A0.");
}

void tst_libDialogs::finishSentence()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Kept to show that the function returns a new string and leaves its argument as it was.
    const QString original = text;
    QCOMPARE(FinishSentence(text), expected);
    QCOMPARE(text, original);
}

void tst_libDialogs::buttonTable()
{
    const QStringList captions{"Т&ак",        "Н&і",         "О&К",      "Від&міна",     "П&рипинити",
                               "П&овторити",  "Про&пустити", "В&сі",     "Ні &для всіх", "Так для &всіх",
                               "Де&тальніше", "За&крити",    "Допомо&га"};
    // Each key is the Latin letter on the same physical key as the Cyrillic letter marked in the
    // caption: 0x46 is F, where the Ukrainian layout has the "а" of "Т&ак". The value 0x52 stands
    // at both index 2 and index 11, so OK and Close share a key; hotKeys_data shows which of them
    // wins.
    const QList<quint16> keys{0x46, 0x53, 0x52, 0x56, 0x48, 0x4A, 0x47, 0x43, 0x4C, 0x44, 0x4E, 0x52, 0x55};
    // Results are not unique: OK and Details both give 1, No and Close both give 7. A result alone
    // therefore does not tell which button was pressed. The 0 of Help means that the press sets no
    // result and the dialog stays open.
    const QList<int> results{6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 1, 7, 0};
    for (int i = 0; i < 13; ++i) {
        QCOMPARE(MsgButtonTable[i].Reserved, quint8(0));
        QCOMPARE(MsgButtonTable[i].Caption, captions[i]);
        QCOMPARE(MsgButtonTable[i].Key, keys[i]);
        QCOMPARE(MsgButtonTable[i].ModalResult, results[i]);
    }
    // Cyrillic O and Ka, Ukrainian i.
    QCOMPARE(MsgButtonTable[mbkOk].Caption, QStringLiteral("\u041E&\u041A"));
    // Some of these letters look exactly like Latin ones in an editor, so the escapes pin down the
    // code points.
    QCOMPARE(MsgButtonTable[mbkNo].Caption, QStringLiteral("\u041D&\u0456"));
}

void tst_libDialogs::buttonOrder_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("all 13") << int(AllButtons)
                            << QStringList{"Т&ак",        "Н&і",         "О&К",      "Від&міна",     "П&рипинити",
                                           "П&овторити",  "Про&пустити", "В&сі",     "Ні &для всіх", "Так для &всіх",
                                           "Де&тальніше", "За&крити",    "Допомо&га"};
    // Close is named first in the set but shown last, because the row follows the table and not
    // the way the set was written.
    QTest::newRow("Close and Yes") << int(Bit(mbkClose) | Bit(mbkYes)) << QStringList{"Т&ак", "За&крити"};
    // 4 is 1 << 2, the bit of mbkOk.
    QTest::newRow("OK alone") << 4 << QStringList{"О&К"};
    // 0xE000 sets bits 13 to 15, which have no table row, so only the No button appears.
    QTest::newRow("upper bits ignored") << int(0xE000 | Bit(mbkNo)) << QStringList{"Н&і"};
}

void tst_libDialogs::buttonOrder()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, captions);
    QStringList shown;
    QList<int> tags;
    // The callback only collects, and the comparisons follow once the dialog has closed. A failed
    // QCOMPARE in here would return from the lambda alone, before modal->close(), and leave the
    // modal loop waiting.
    TModalDriver driver([&](QWidget *modal) {
        shown = CaptionsOf(modal);
        for (const TFlatButton *button : ButtonsOf(modal))
            tags << button->Tag;
        modal->close();
    });
    QCOMPARE(ShowMsgDlg(QStringLiteral("Текст"), mkConfirmation, TMsgButtonKinds(buttons), 0, QString()), quint16(2));
    QCOMPARE(shown, captions);
    // Compared before the loop so that tags and captions can be indexed by the same i.
    QCOMPARE(tags.size(), captions.size());
    for (int i = 0; i < tags.size(); ++i) {
        // Finds the table row by its caption, which works because the captions in the table all
        // differ. A caption in the data rows must match the table exactly, as the iterator found
        // here is dereferenced without a check.
        const auto row = std::find_if(std::begin(MsgButtonTable), std::end(MsgButtonTable),
                                      [&](const TMsgButtonInfo &info) { return info.Caption == captions[i]; });
        // The button's Tag carries the key of its table row, which ties the visible button to its
        // hot key.
        QCOMPARE(tags[i], int(row->Key));
    }
}

// The index is a position among the buttons shown, not a kind. In the set of No and Close, Close
// is at 1 although its kind is 11.
void tst_libDialogs::buttonResult_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    QTest::newRow("OK of OK+Details") << int(Bit(mbkOk) | Bit(mbkDetails)) << 0 << 1;
    QTest::newRow("Details of OK+Details") << int(Bit(mbkOk) | Bit(mbkDetails)) << 1 << 1;
    QTest::newRow("No of No+Close") << int(Bit(mbkNo) | Bit(mbkClose)) << 0 << 7;
    QTest::newRow("Close of No+Close") << int(Bit(mbkNo) | Bit(mbkClose)) << 1 << 7;
    QTest::newRow("Yes to all of 13") << int(AllButtons) << 9 << 10;
    QTest::newRow("Ignore of 13") << int(AllButtons) << 6 << 5;
}

void tst_libDialogs::buttonResult()
{
    QFETCH(int, buttons);
    QFETCH(int, index);
    QFETCH(int, expected);
    TModalDriver driver([&](QWidget *modal) {
        // value() gives null for an index past the end. The dialog is then closed and returns 2,
        // which no row expects, so a missing button makes the test fail instead of hang.
        TFlatButton *button = ButtonsOf(modal).value(index);
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            modal->close();
    });
    QCOMPARE(int(ShowMsgDlg(QStringLiteral("Текст"), mkWarning, TMsgButtonKinds(buttons), 0, QString())), expected);
}

void tst_libDialogs::emptySetClosedByCloseBox()
{
    // Starts at -1, so that the 0 expected below can only come from the callback.
    int count = -1;
    TModalDriver driver([&](QWidget *modal) {
        count = static_cast<TfrmMessageDlg *>(modal)->FlatButtonCount();
        modal->close();
    });
    QCOMPARE(ShowMsgDlg(QStringLiteral("Текст"), mkInformation, 0, 0, QString()), quint16(2));
    QCOMPARE(count, 0);
}

void tst_libDialogs::helpLeavesDialogOpen()
{
    bool openAfterHelp = false;
    TModalDriver driver([&](QWidget *modal) {
        const QList<TFlatButton *> buttons = ButtonsOf(modal);
        // Help is the last row of the table and so the last button. Its result is 0, which must
        // not end the modal loop; the click on OK afterwards does, and gives the 1 compared below.
        QTest::mouseClick(buttons.last(), Qt::LeftButton);
        QCoreApplication::processEvents();
        openAfterHelp = modal->isVisible() && static_cast<TfrmMessageDlg *>(modal)->ModalResult() == 0;
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
    });
    QCOMPARE(ShowMsgDlg(QStringLiteral("Текст"), mkInformation, Bit(mbkOk) | Bit(mbkHelp), 0, QString()), quint16(1));
    QVERIFY(openAfterHelp);
}

void tst_libDialogs::firstButtonHasFocus()
{
    bool firstFocused = false, keptAfterRestore = false;
    TModalDriver driver([&](QWidget *modal) {
        const QList<TFlatButton *> buttons = ButtonsOf(modal);
        firstFocused = modal->focusWidget() == buttons.value(0);
        // A window shown again by the window system (restored) keeps its focused control.
        buttons.value(1)->setFocus(Qt::TabFocusReason);
        // The focus has just been moved to the second button. If the dialog put it back on the
        // first button at every show event, and not just at its own opening, the check after this
        // event would fail.
        QShowEvent restored;
        QSpontaneKeyEvent::setSpontaneous(&restored);
        qApp->notify(modal, &restored);  // sendEvent would clear the spontaneous mark
        keptAfterRestore = modal->focusWidget() == buttons.value(1);
        modal->close();
    });
    ShowMsgDlg(QStringLiteral("Текст"), mkInformation, Bit(mbkYes) | Bit(mbkNo), 0, QString());
    QVERIFY(firstFocused);
    QVERIFY(keptAfterRestore);
}

void tst_libDialogs::emptyMessageHeight()
{
    auto dialog = Build(QString(), mkInformation, Bit(mbkOk));
    // An empty message still becomes a full stop, as in the "empty" row of finishSentence_data, so
    // the label is one line high and never collapses to nothing.
    QCOMPARE(dialog->lblMessage->Caption(), QStringLiteral("."));
    QCOMPARE(dialog->lblMessage->height(), LineHeight());
    // The 78 pixels around the text are 16 above it, 26 between text and button, 25 for the button
    // and 11 below. With a line of 16 pixels the dialog is 94 high and the button starts at 94 -
    // 36 = 58.
    QCOMPARE(dialog->height(), LineHeight() + 78);
    const TFlatButton *button = ButtonsOf(dialog.get()).value(0);
    QVERIFY(button);
    QCOMPARE(button->y(), dialog->height() - 36);
    QCOMPARE(button->size(), QSize(75, 25));
}

void tst_libDialogs::twoLineMessage()
{
    const QString longLine = QStringLiteral("Довгий рядок повідомлення, що не переноситься ніколи");
    // The message holds a plain LF and the longer line comes second, so the width has to come from
    // the longest line and not from the first.
    auto dialog = Build(QStringLiteral("Короткий\n") + longLine, mkWarning, Bit(mbkOk));
    const TLabel *label = dialog->lblMessage;
    QCOMPARE(label->height(), 2 * LineHeight());
    QCOMPARE(dialog->height(), 2 * LineHeight() + 78);
    // Never wrapped: the label is as wide as its longest line.
    QCOMPARE(label->width(), CalcTextRect(label->font(), longLine + ".", TRect{}, DT_CALCRECT).Width());
    // The icon takes x from 16 to 48, and a gap of 8 puts the text at 56.
    QCOMPARE(label->pos(), QPoint(56, 16));
    // 32 is the width of the icon and 38 the remaining space. A label 300 wide gives a dialog of
    // 370; the text ends at 356 and leaves 14 on the right.
    QCOMPARE(dialog->width(), 32 + 38 + label->width());
}

void tst_libDialogs::thirteenButtonsRow()
{
    auto dialog = Build(QStringLiteral("Так"), mkConfirmation, AllButtons);
    // The message is short, so the button row sets the width. The last button starts at 12 + 83 *
    // 12 = 1008 and ends at 1083, and a margin of 12 gives 1095. The step of 83 is a button of 75
    // and a gap of 8.
    QCOMPARE(dialog->width(), 1095);
    const QList<TFlatButton *> buttons = ButtonsOf(dialog.get());
    QCOMPARE(buttons.size(), 13);
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->geometry(), QRect(12 + 83 * i, dialog->height() - 36, 75, 25));
        QCOMPARE(buttons[i]->font().pixelSize(), 8);
        QVERIFY(!buttons[i]->Default());
    }
}

void tst_libDialogs::oneButtonCentred()
{
    auto dialog = Build(QStringLiteral("Повідомлення для центрування"), mkError, Bit(mbkOk));
    const int textWidth = 32 + 38 + dialog->lblMessage->width();
    // 99 is the width that one button needs: 12 + 75 + 12. The text must be wider than that, or
    // the button row would set the dialog's width and centring would not be tested.
    QVERIFY(textWidth > 99);
    QCOMPARE(dialog->width(), textWidth);
    // Half of the space left beside a button of 75, rounded down. For a width of 300 this is (300
    // - 99 + 24) / 2 = 112.
    QCOMPARE(ButtonsOf(dialog.get()).value(0)->x(), (textWidth - 99 + 24) / 2);
}

void tst_libDialogs::ampersandsInMessage()
{
    auto dialog = Build(QStringLiteral("Файл &A && B"), mkInformation, Bit(mbkOk));
    // The ampersands stay in the caption as they were passed in; only the end of the sentence
    // changes.
    QCOMPARE(dialog->lblMessage->Caption(), QStringLiteral("Файл &A && B."));
    QVERIFY(dialog->lblMessage->ShowAccelChar);
    QVERIFY(!dialog->lblMessage->WordWrap);
}

void tst_libDialogs::captionByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");
    QTest::newRow("warning") << int(mkWarning) << ""
                             << "Увага";
    QTest::newRow("error") << int(mkError) << ""
                           << "Помилка";
    QTest::newRow("information") << int(mkInformation) << ""
                                 << "Інформація";
    QTest::newRow("confirmation") << int(mkConfirmation) << ""
                                  << "Підтвердження";
    QTest::newRow("custom") << int(mkCustom) << ""
                            << "patch_48136";
    // A given caption wins for every kind tried, while an empty one selects the text that belongs
    // to the kind.
    QTest::newRow("given caption") << int(mkError) << "Власний заголовок"
                                   << "Власний заголовок";
    QTest::newRow("given caption, custom") << int(mkCustom) << "Власний"
                                           << "Власний";
}

void tst_libDialogs::captionByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    auto dialog = Build(QStringLiteral("Текст"), TMsgDlgKind(kind), Bit(mbkOk), caption);
    QCOMPARE(dialog->windowTitle(), expected);
    // The icon is expected to be missing for mkCustom and present for the other kinds.
    QCOMPARE(dialog->imgMain->pixmap().isNull(), kind == mkCustom);
}

void tst_libDialogs::customKind()
{
    auto dialog = Build(QStringLiteral("Повідомлення без значка"), mkCustom, Bit(mbkYes));
    // Without an icon the text moves left from 56 to 12, and the dialog's width drops the 32
    // pixels of the icon but keeps the other 38.
    QCOMPARE(dialog->lblMessage->x(), 12);
    QCOMPARE(dialog->width(), 38 + dialog->lblMessage->width());
    QVERIFY(dialog->imgMain->pixmap().isNull());
}

void tst_libDialogs::iconIsTransparent()
{
    auto dialog = Build(QStringLiteral("Текст"), mkError, Bit(mbkOk));
    QPalette palette = dialog->palette();
    const QColor face(10, 200, 30);
    // Both roles get the same colour, so this test does not depend on which of them paints the
    // form; formIsButtonFace settles that.
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Button, face);
    dialog->setPalette(palette);
    const QImage image = dialog->grab().toImage();
    QCOMPARE(dialog->imgMain->geometry(), QRect(16, 16, 32, 32));
    // The icon sits at (16, 16), so this is its own pixel (0, 0). Widget coordinates are used as
    // image coordinates, which holds at a device pixel ratio of 1.
    QCOMPARE(image.pixelColor(16, 16), face);                        // magenta corner shows the form
    QCOMPARE(image.pixelColor(16 + 4, 16 + 15), QColor(255, 0, 0));  // the red disc
    QCOMPARE(dialog->ilMain.size(), 4);
    for (const QPixmap &icon : dialog->ilMain) {
        QCOMPARE(icon.size(), QSize(32, 32));
        // The stored pictures still have their magenta corner, so the list holds them unmasked and
        // the colour disappears only in what the form shows.
        QCOMPARE(icon.toImage().pixelColor(0, 0), QColor(255, 0, 255));
    }
}

void tst_libDialogs::formIsButtonFace()
{
    // The palette belongs to the whole application. It is put back before the comparisons, because
    // a failing QCOMPARE leaves the function at once and the later tests would run in these
    // colours.
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    const QColor window(250, 0, 0), face(0, 0, 250);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, face);
    QApplication::setPalette(palette);
    auto dialog = Build(QStringLiteral("Текст"), mkInformation, Bit(mbkOk));
    const QImage image = dialog->grab().toImage();
    dialog.reset();
    QApplication::setPalette(saved);
    // Two opposite corners, each a little inside the edge and clear of the controls, must have the
    // colour of the Button role and not that of Window.
    QCOMPARE(image.pixelColor(2, 2), face);
    QCOMPARE(image.pixelColor(image.width() - 3, image.height() - 3), face);
}

void tst_libDialogs::topmostFixedDialog()
{
    bool topmost = false;
    bool fixed = false;
    TModalDriver driver([&](QWidget *modal) {
        topmost = modal->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        fixed = modal->minimumSize() == modal->maximumSize();
        modal->close();
    });
    ShowMsgDlg(QStringLiteral("Текст"), mkInformation, Bit(mbkOk), 0, QString());
    QVERIFY(topmost);
    QVERIFY(fixed);
}

// cancelIndex is the position of the button marked Cancel, or -1 for none. A missing mark does not
// settle what Esc does: it may still close the dialog with 2 or leave it open, and the rows cover
// both.
void tst_libDialogs::escape_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("cancelIndex");
    QTest::addColumn<int>("expected");
    QTest::newRow("OK alone") << int(Bit(mbkOk)) << int(mkInformation) << 0 << 1;
    QTest::newRow("OK and Cancel") << int(Bit(mbkOk) | Bit(mbkCancel)) << int(mkInformation) << 1 << 2;
    QTest::newRow("all 13") << int(AllButtons) << int(mkWarning) << 3 << 2;
    QTest::newRow("Yes and No") << int(Bit(mbkYes) | Bit(mbkNo)) << int(mkConfirmation) << 1 << 7;
    // No and Close both return 7, and the mark goes to the later of them, at position 2.
    QTest::newRow("Yes, No, Close: last No")
        << int(Bit(mbkYes) | Bit(mbkNo) | Bit(mbkClose)) << int(mkConfirmation) << 2 << 7;
    QTest::newRow("Close alone") << int(Bit(mbkClose)) << int(mkInformation) << 0 << 7;
    QTest::newRow("Details alone") << int(Bit(mbkDetails)) << int(mkInformation) << 0 << 1;
    QTest::newRow("Yes alone") << int(Bit(mbkYes)) << int(mkConfirmation) << -1 << 2;
    QTest::newRow("Help alone") << int(Bit(mbkHelp)) << int(mkInformation) << -1 << 2;
    // Each of these buttons is marked when it stands alone, but together neither is, so Esc has no
    // effect.
    QTest::newRow("OK and Details") << int(Bit(mbkOk) | Bit(mbkDetails)) << int(mkInformation) << -1 << StaysOpen;
    QTest::newRow("Abort Retry Ignore") << int(Bit(mbkAbort) | Bit(mbkRetry) | Bit(mbkIgnore)) << int(mkWarning) << -1
                                        << StaysOpen;
    // The same buttons as in the row before, yet Esc closes this dialog with 2: the kind mkCustom
    // makes the difference, as it does for the empty set below.
    QTest::newRow("Abort Retry Ignore, custom")
        << int(Bit(mbkAbort) | Bit(mbkRetry) | Bit(mbkIgnore)) << int(mkCustom) << -1 << 2;
    QTest::newRow("none") << 0 << int(mkError) << -1 << StaysOpen;
    QTest::newRow("none, custom") << 0 << int(mkCustom) << -1 << 2;
}

void tst_libDialogs::escape()
{
    QFETCH(int, buttons);
    QFETCH(int, kind);
    QFETCH(int, cancelIndex);
    QFETCH(int, expected);

    auto dialog = Build(QStringLiteral("Текст"), TMsgDlgKind(kind), TMsgButtonKinds(buttons));
    const QList<TFlatButton *> list = ButtonsOf(dialog.get());
    // Each button is compared, so exactly one may carry the mark, or none when cancelIndex is -1.
    for (int i = 0; i < list.size(); ++i)
        QCOMPARE(list[i]->Cancel(), i == cancelIndex);
    // The first dialog was needed only for its marks; it goes before the modal one is opened.
    dialog.reset();

    QCOMPARE(ResultOfKey(TMsgButtonKinds(buttons), TMsgDlgKind(kind), Qt::Key_Escape, Qt::NoModifier), expected);
}

// The scan code names the physical key, and 0 means that it is unknown. The rows show that a hot
// key works in both ways: by the place of the key under any layout, or by the Latin or Cyrillic
// letter when there is no place to go by.
void tst_libDialogs::hotKeys_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scanCode");
    QTest::addColumn<int>("expected");
    const int yesNo = Bit(mbkYes) | Bit(mbkNo);
    QTest::newRow("Latin F") << yesNo << int(Qt::Key_F) << 0 << "f" << 0 << 6;
    QTest::newRow("Latin F, physical key") << yesNo << int(Qt::Key_F) << 0 << "f" << 41 << 6;
    QTest::newRow("Cyrillic a on the F key") << yesNo << 0x410 << 0 << "а" << 41 << 6;
    QTest::newRow("Cyrillic a, no physical key") << yesNo << 0x410 << 0 << "а" << 0 << 6;
    QTest::newRow("Shift+F") << yesNo << int(Qt::Key_F) << int(Qt::ShiftModifier) << "F" << 41 << 6;
    // With Ctrl held, a Latin letter arrives as a control character: F is 0x46, and 0x46 - 0x40
    // gives 0x06. No button may react to it.
    QTest::newRow("Ctrl+F") << yesNo << int(Qt::Key_F) << int(Qt::ControlModifier) << "\x06" << 41 << StaysOpen;
    QTest::newRow("S for No") << yesNo << int(Qt::Key_S) << 0 << "s" << 39 << 7;
    // Both buttons have the key 0x52. The first in the row is pressed, so the result is the 1 of
    // OK and not the 7 of Close.
    QTest::newRow("R under OK and Close") << int(Bit(mbkOk) | Bit(mbkClose)) << int(Qt::Key_R) << 0 << "r" << 27 << 1;
    QTest::newRow("plain C presses All") << int(Bit(mbkAll) | Bit(mbkCancel)) << int(Qt::Key_C) << 0 << "c" << 54 << 8;
    // Ctrl+C is the copy command, so it must not press All, whose hot key is C.
    QTest::newRow("Ctrl+C does not") << int(Bit(mbkAll) | Bit(mbkCancel)) << int(Qt::Key_C) << int(Qt::ControlModifier)
                                     << "\x03" << 54 << StaysOpen;
    // Qt gives Ctrl with a Cyrillic letter its letter as text; still no hot key.
    QTest::newRow("Ctrl+Cyrillic es on the C key")
        << int(Bit(mbkAll) | Bit(mbkCancel)) << 0x421 << int(Qt::ControlModifier) << "с" << 54 << StaysOpen;
    QTest::newRow("Ctrl+Cyrillic es, no physical key")
        << int(Bit(mbkAll) | Bit(mbkCancel)) << 0x421 << int(Qt::ControlModifier) << "с" << 0 << StaysOpen;
    QTest::newRow("Cyrillic es presses All") << int(Bit(mbkAll) | Bit(mbkCancel)) << 0x421 << 0 << "с" << 0 << 8;
    QTest::newRow("other key") << yesNo << int(Qt::Key_Q) << 0 << "q" << 24 << StaysOpen;
}

void tst_libDialogs::hotKeys()
{
    QFETCH(int, buttons);
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QString, text);
    QFETCH(int, scanCode);
    QFETCH(int, expected);
    QCOMPARE(
        ResultOfKey(TMsgButtonKinds(buttons), mkConfirmation, key, Qt::KeyboardModifiers(mods), text, quint32(scanCode)),
        expected);
}

void tst_libDialogs::copy_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<bool>("copied");
    const int ok = Bit(mbkOk);
    QTest::newRow("Ctrl+C") << ok << int(Qt::Key_C) << int(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+Insert") << ok << int(Qt::Key_Insert) << int(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+Shift+C") << ok << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Alt+C") << ok << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::AltModifier) << false;
    QTest::newRow("plain C") << ok << int(Qt::Key_C) << 0 << false;
    // With no button to hold the focus the key is sent to the dialog itself, and copying must work
    // there too.
    QTest::newRow("Ctrl+C without buttons") << 0 << int(Qt::Key_C) << int(Qt::ControlModifier) << true;
}

void tst_libDialogs::copy()
{
    QFETCH(int, buttons);
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(bool, copied);
    const QString sentinel = QStringLiteral("незмінено");
    // The clipboard outlives a data row. The marker text replaces whatever the row before left
    // there, so an unchanged clipboard can be told from a fresh copy.
    QGuiApplication::clipboard()->setText(sentinel);
    TModalDriver driver([&](QWidget *modal) {
        SendKey(KeyTarget(modal), key, Qt::KeyboardModifiers(mods));
        modal->close();
    });
    ShowMsgDlg(QStringLiteral("Файл &A && B!!"), mkWarning, TMsgButtonKinds(buttons), 0, QString());
    // The copy is the finished message and not the raw argument: "!!" has become a full stop,
    // while the ampersands are untouched.
    QCOMPARE(QGuiApplication::clipboard()->text(), copied ? QStringLiteral("Файл &A && B.") : sentinel);
}

// The class is declared in a .cpp file, so the moc output has to be included below for its
// Q_OBJECT code to be built.
VCL_TEST_MAIN(tst_libDialogs)
#include "tst_libDialogs.moc"
