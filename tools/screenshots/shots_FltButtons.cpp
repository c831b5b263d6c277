// Screenshot of the flat push button in its states, side by side on one form.
#include "Screenshots.h"

#include "FltButtons.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

namespace {

// Delivers an enter event directly to the button, so it takes its hover look without a real mouse
// pointer.
void SendEnter(QWidget *Button)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(Button->mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(Button, &e);
}

void ShowButtonStates()
{
    TForm frmButtons;
    frmButtons.setObjectName(QStringLiteral("frmButtons"));
    frmButtons.setWindowTitle(QStringLiteral("TFlatButton"));
    frmButtons.resize(6 * 85 + 10, 70);

    const QStringList states{QStringLiteral("normal"),  QStringLiteral("focused"),    QStringLiteral("hover"),
                             QStringLiteral("pressed"), QStringLiteral("Flat False"), QStringLiteral("disabled")};
    QList<TFlatButton *> buttons;
    for (int i = 0; i < states.size(); ++i) {
        auto *button = new TFlatButton(&frmButtons);
        button->setObjectName(QStringLiteral("btnState%1").arg(i));
        button->SetCaption(i == 4 ? QStringLiteral("&Скасувати") : QStringLiteral("&Гаразд"));
        button->setFont(DesktopFont(11));
        button->move(10 + 85 * i, 10);
        auto *label = new TLabel(&frmButtons);
        label->setObjectName(QStringLiteral("lblState%1").arg(i));
        label->SetCaption(states[i]);
        label->move(10 + 85 * i, 45);
        label->AdjustBounds();
        buttons << button;
    }
    buttons[4]->SetFlat(false);
    buttons[5]->setEnabled(false);

    frmButtons.show();
    (void)QTest::qWaitForWindowExposed(&frmButtons);
    frmButtons.activateWindow();
    QApplication::setActiveWindow(&frmButtons);

    // The pressed one is pressed first: a held press keeps its look when the focus moves on.
    SendEnter(buttons[3]);
    buttons[3]->MouseDown(Qt::LeftButton, Qt::NoModifier, 5, 5);
    SendEnter(buttons[2]);
    buttons[1]->setFocus();
    QTest::qWait(50);
    SaveShot(&frmButtons, QStringLiteral("FltButtons"));
}

// Its constructor runs before main and enters the function in the registry.
ShotRegistrar Registrar("FltButtons", ShowButtonStates);

}  // namespace
