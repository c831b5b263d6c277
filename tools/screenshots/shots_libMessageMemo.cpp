// Screenshots of the memo dialog and of the error dialog with its pane closed, open, and without detail.
#include "Screenshots.h"

#include "StdCtrls.h"
#include "libErrorDlg.h"
#include "libMessageMemo.h"

#include <QCoreApplication>
#include <QTest>

namespace {

void Show(QWidget *Form, const QString &Name)
{
    Form->show();
    (void)QTest::qWaitForWindowExposed(Form);
    QCoreApplication::processEvents();
    SaveShot(Form, Name);
}

void ErrorShot(const QString &Name, const QString &Detail, bool PaneOpen)
{
    TfrmErrorDlg form;
    form.FillErrorInfo("Помилка", "Не вдалося з'єднатися з базою даних", Detail, 0);
    if (PaneOpen)
        form.btnDetailClick(form.btnDetail);
    Show(&form, Name);
}

const ShotRegistrar registrar("libMessageMemo", [] {
    {
        TfrmMessageMemo form;
        // As the query debug step hands a statement over: its lines with CR LF,
        // then a lone CR before each variable line.
        SetMemoText(form.memDetail, "select setting_value\r\n  from dict_setting\r\n where setting_id = :id\r\n"
                                    "\r:ID = PROGRAM_VERSION_BRLN\r:BRLN_ID = Null");
        form.setWindowTitle("Debug query");
        Show(&form, "memo_statement");
    }
    const QString detail = "ORA-12541: TNS:no listener\nConnect string: localhost:1521/XE";
    ErrorShot("errordlg_pane_closed", detail, false);
    ErrorShot("errordlg_pane_open", detail, true);
    ErrorShot("errordlg_no_detail", "", false);
});

}  // namespace
