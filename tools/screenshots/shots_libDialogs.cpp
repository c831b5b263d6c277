// Screenshots of the message dialog: each kind, several buttons, all thirteen, two lines.
#include "Screenshots.h"

#include "libDialogs.h"

#include <QCoreApplication>
#include <memory>

namespace {

// Turns a bit set into a list, where the bit number is the button kind. The list follows the order
// of the kinds, so Yes, No and Cancel come out the same however the bits were combined.
TMsgBtnInfoArray ButtonList(TMsgButtonKinds Buttons)
{
    TMsgBtnInfoArray list;
    for (int kind = mbkYes; kind <= mbkHelp; ++kind)
        if (Buttons & (1u << kind))
            list << MsgButtonTable[kind];
    return list;
}

// Shows the dialog without a modal loop, so nobody has to close it. The unique_ptr deletes it once
// the picture is saved.
void Shot(const QString &Name, const QString &Msg, TMsgDlgKind Kind, TMsgButtonKinds Buttons)
{
    std::unique_ptr<TfrmMessageDlg> dialog(
        TfrmMessageDlg::CreateEx(Application, Msg, Kind, ButtonList(Buttons), 0, QString()));
    dialog->show();
    QCoreApplication::processEvents();
    SaveShot(dialog.get(), Name);
}

// The button argument is a mask, so a kind has to be shifted into place and not passed as it is.
const ShotRegistrar registrar("libDialogs", [] {
    const TMsgButtonKinds ok = 1u << mbkOk;
    Shot("msgdlg_warning", "Перевірте параметри з'єднання", mkWarning, ok);
    Shot("msgdlg_error", "Не вдалося з'єднатися з базою даних", mkError, ok);
    Shot("msgdlg_information", "Оновлення виконано успішно", mkInformation, ok);
    Shot("msgdlg_confirmation", "Продовжити оновлення?", mkConfirmation, 1u << mbkYes);
    Shot("msgdlg_custom", "Повідомлення без значка", mkCustom, ok);
    Shot("msgdlg_yes_no_cancel", "Зберегти зміни перед виходом?", mkConfirmation,
         (1u << mbkYes) | (1u << mbkNo) | (1u << mbkCancel));
    // 0x1FFF has the low thirteen bits set, one for each button.
    Shot("msgdlg_all_buttons", "Усі кнопки", mkWarning, 0x1FFF);
    Shot("msgdlg_two_lines", "Перший рядок повідомлення\nДругий, довший рядок повідомлення", mkInformation, ok);
});

}  // namespace
