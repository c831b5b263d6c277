// Screenshots of the query debug viewer: a statement with two variables, the previous statement on
// screen, and the first viewer's empty previous statement.
#include "Screenshots.h"

#include "Oracle.h"
#include "OracleQueryDebug.h"
#include "Variants.h"
#include "VclTest.h"

#include <QCoreApplication>
#include <QToolButton>

namespace {

// Writes no picture if the form does not appear in time. Events are processed first so that the
// picture shows the form after its latest changes.
void Grab(QWidget *Form, const QString &Name)
{
    if (!QTest::qWaitForWindowExposed(Form))
        return;
    QCoreApplication::processEvents();
    SaveShot(Form, Name);
}

// Runs the viewer twice. The order matters: the first statement shown is the one the second viewer
// offers as its previous statement.
const ShotRegistrar registrar("OracleQueryDebug", [] {
    TOracleSession session;
    session.LogonUsername = QStringLiteral("brln");
    session.LogonDatabase = QStringLiteral("localhost:1521/XE");
    QObject owner;
    owner.setObjectName(QStringLiteral("dmMain"));

    TOracleQuery previous(&owner);
    previous.SetName(QStringLiteral("oqryCheckTable"));
    previous.SQL = {QStringLiteral("select count(1) as kilk"), QStringLiteral("  from all_tables alt"),
                    QStringLiteral(" where upper(alt.table_name) = upper('XXX')")};
    previous.SetSession(&session);

    TOracleQuery query(&owner);
    query.SetName(QStringLiteral("oqryVersion"));
    query.SQL = {QStringLiteral("select setting_value"), QStringLiteral("  from dict_setting"),
                 QStringLiteral(" where setting_key = :key and brln_id = :id")};
    query.SetSession(&session);
    // Both variables are declared with their types before they get values. One receives a string
    // and the other Null, so the picture covers both kinds.
    query.DeclareVariable(QStringLiteral("key"), otString);
    query.DeclareVariable(QStringLiteral("id"), otInteger);
    query.SetVariable(QStringLiteral("key"), QStringLiteral("PROGRAM_VERSION_BRLN"));
    query.SetVariable(QStringLiteral("id"), Null());

    ShowQueryDebug(nullptr, true);
    // Registered before ShowQueryDebug, which holds up this function until the callback closes the
    // form.
    WhenModal([](QWidget *Modal) {
        auto *form = static_cast<TfrmQueryDebug *>(Modal);
        // Nothing has been shown before this viewer, so the button leads to an empty previous
        // statement.
        form->spbPreviousQuery->click();
        Grab(form, "querydebug_no_previous");
        form->Close();
    });
    ShowQueryDebug(&previous, false);
    WhenModal([](QWidget *Modal) {
        auto *form = static_cast<TfrmQueryDebug *>(Modal);
        Grab(form, "querydebug_statement");
        // Switches the same viewer from the statement of query to that of previous, which the
        // first viewer displayed.
        form->spbPreviousQuery->click();
        Grab(form, "querydebug_previous");
        form->Close();
    });
    ShowQueryDebug(&query, false);
    ShowQueryDebug(nullptr, true);
});

}  // namespace
