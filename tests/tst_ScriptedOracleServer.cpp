// Tests of the scripted Oracle server: its answers to what the system sends and its record.
#include "Oracle.h"
#include "ScriptedOracleServer.h"
#include "Variants.h"
#include "VclTest.h"

namespace {

const QStringList VersionBlock = {
    QStringLiteral("declare"),
    QStringLiteral("  v_version varchar2(12);"),
    QStringLiteral("begin"),
    QStringLiteral("  begin"),
    QStringLiteral("    select ds.setting_value"),
    QStringLiteral("    into   v_version"),
    QStringLiteral("    from   dict_setting ds"),
    QStringLiteral("    where  ds.setting_id = 'PROGRAM_VERSION_BRLN';"),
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

// Has no owner condition, so it counts matching tables in other schemas too. kilk() appends a
// fourth line to get the form limited to the current schema.
const QStringList KilkAll = {
    QStringLiteral("select count(1) as kilk"),
    QStringLiteral("from   all_tables alt"),
    QStringLiteral("where  upper(alt.table_name) = upper('xxx')"),
};

}

class tst_ScriptedOracleServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedOracleServer> FServer;
    // Declared after FServer, so it is also destroyed first when the members go; cleanup() keeps
    // the same order.
    std::unique_ptr<TOracleSession> FSession;

    // Runs Sql in the session; the Oracle error text, empty when it succeeded.
    QString Run(const QStringList &Sql, TOracleQuery *Query = nullptr)
    {
        TOracleQuery own;
        // With Query given, the rows stay readable by the caller after the return; without it they
        // go with the local query.
        TOracleQuery &q = Query ? *Query : own;
        q.SetSession(FSession.get());
        q.SQL = Sql;
        try {
            q.Execute();
        } catch (const EOracleError &e) {
            return e.Message();
        }
        return QString();
    }
    // Gives -1 when the result is not exactly one row. No count can be -1, so a missing result is
    // not mistaken for "no such table".
    int Kilk(const QStringList &Sql)
    {
        TOracleQuery q;
        const QString error = Run(Sql, &q);
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return q.RowCount() == 1 ? q.Field(0, q.FieldIndex(QStringLiteral("kilk"))).toInt() : -1;
    }

private slots:
    void init()
    {
        FServer = std::make_unique<ScriptedOracleServer>();
        FServer->Install();
        FServer->AddAccount({QStringLiteral("brln"),
                             QStringLiteral("secret"),
                             {QStringLiteral("XE")},
                             {},
                             false,
                             false,
                             {QStringLiteral("OTHER")}});
        FSession = std::make_unique<TOracleSession>();
        FSession->IsolationLevel = TIsolationLevel::ilReadCommitted;
        FSession->LogonUsername = QStringLiteral("brln");
        FSession->LogonPassword = QStringLiteral("secret");
        FSession->LogonDatabase = QStringLiteral("XE");
        FSession->SetConnected(true);
    }
    void cleanup()
    {
        FSession.reset();
        FServer.reset();
    }

    void versionCheck_data()
    {
        QTest::addColumn<QVariantList>("rows");
        QTest::addColumn<QString>("error");
        QTest::newRow("1.1.3.4") << QVariantList{QStringLiteral("1.1.3.4")} << QString();
        QTest::newRow("1.1.4.6") << QVariantList{QStringLiteral("1.1.4.6")} << QString();
        QTest::newRow("other value")
            << QVariantList{QStringLiteral("1.0")}
            << QStringLiteral("ORA-20001: Помилка! Невірна версія бази програми, а саме: \"1.0\"\nORA-06512: at line 14");
        QTest::newRow("null")
            << QVariantList{Null()}
            << QStringLiteral("ORA-20001: Помилка! Невірна версія бази програми, а саме: \"\"\nORA-06512: at line 14");
        QTest::newRow("empty text is null")
            << QVariantList{QString()}
            << QStringLiteral("ORA-20001: Помилка! Невірна версія бази програми, а саме: \"\"\nORA-06512: at line 14");
        QTest::newRow("no row") << QVariantList()
                                << QStringLiteral(
                                       "ORA-20002: Помилка! Не визначена версія бази програми!\nORA-06512: at line 11");
        QTest::newRow("two rows")
            << QVariantList{QStringLiteral("1.1.3.4"), QStringLiteral("1.1.3.4")}
            << QStringLiteral("ORA-01422: exact fetch returns more than requested number of rows\nORA-06512: at line 5");
        QTest::newRow("13 characters")
            << QVariantList{QStringLiteral("1.1.3.4.00000")}
            << QStringLiteral(
                   "ORA-06502: PL/SQL: numeric or value error: character string buffer too small\nORA-06512: at line 5");
        QTest::newRow("12 characters")
            << QVariantList{QStringLiteral("1.1.3.4.0000")}
            << QStringLiteral(
                   "ORA-20001: Помилка! Невірна версія бази програми, а саме: \"1.1.3.4.0000\"\nORA-06512: at line 14");
    }
    void versionCheck()
    {
        QFETCH(QVariantList, rows);
        QFETCH(QString, error);
        FServer->SetVersionRows(rows);
        QCOMPARE(Run(VersionBlock), error);
    }

    // No SetVersionRows() call: a new server has no version row, which leads to the -20002 branch.
    // The code is reported without the minus sign.
    void versionCheckErrorCode()
    {
        TOracleQuery q;
        q.SetSession(FSession.get());
        q.SQL = VersionBlock;
        try {
            q.Execute();
            QFAIL("no error");
        } catch (const EOracleError &e) {
            QCOMPARE(e.ErrorCode(), 20002);
        }
    }

    void kilk()
    {
        QStringList own = KilkAll;
        own << QStringLiteral("and    alt.owner = sys_context('userenv', 'current_schema')");
        QCOMPARE(Kilk(KilkAll), 0);
        // Seen in another schema only: the three lines count it, the own-schema form does not.
        FServer->AddTable(QStringLiteral("OTHER"), QStringLiteral("XXX"));
        FServer->AddTable(QStringLiteral("HIDDEN"), QStringLiteral("XXX"));
        QCOMPARE(Kilk(KilkAll), 1);
        QCOMPARE(Kilk(own), 0);
        // A quoted lower-case name counts too, as upper() makes it XXX.
        FServer->AddTable(QStringLiteral("BRLN"), QStringLiteral("xxx"));
        FServer->AddTable(QStringLiteral("BRLN"), QStringLiteral("XXY"));
        QCOMPARE(Kilk(KilkAll), 2);
        QCOMPARE(Kilk(own), 1);
        // Case and white space do not matter.
        QCOMPARE(
            Kilk({QStringLiteral("SELECT COUNT(1) AS KILK FROM ALL_TABLES ALT WHERE UPPER(ALT.TABLE_NAME)=UPPER('XXX')")}),
            2);
    }

    void drop_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("error");
        QTest::newRow("own table") << QStringLiteral("XXX") << QString();
        QTest::newRow("lower-case name") << QStringLiteral("xxx")
                                         << QStringLiteral("ORA-00942: table or view does not exist\nORA-06512: at line 2");
        QTest::newRow("none") << QString()
                              << QStringLiteral("ORA-00942: table or view does not exist\nORA-06512: at line 2");
    }
    void drop()
    {
        QFETCH(QString, table);
        QFETCH(QString, error);
        FServer->AddTable(QStringLiteral("OTHER"), QStringLiteral("XXX"));
        if (!table.isEmpty())
            FServer->AddTable(QStringLiteral("BRLN"), table);
        const QStringList block = {QStringLiteral("begin"), QStringLiteral("execute immediate 'drop table XXX purge';"),
                                   QStringLiteral("end;")};
        QCOMPARE(Run(block), error);
        QVERIFY(!FServer->HasTable(QStringLiteral("BRLN"), QStringLiteral("XXX")));
        QCOMPARE(FServer->HasTable(QStringLiteral("BRLN"), QStringLiteral("xxx")), table == QStringLiteral("xxx"));
        QVERIFY(FServer->HasTable(QStringLiteral("OTHER"), QStringLiteral("XXX")));
    }

    void unknownAndChosenErrors()
    {
        QCOMPARE(Run({QStringLiteral("select * from dual")}), QStringLiteral("ORA-00900: invalid SQL statement"));
        FServer->FailStatement(
            QStringLiteral("from   dict_setting"),
            QStringLiteral("ORA-06550: line 7, column 12:\nPL/SQL: ORA-00942: table or view does not exist"));
        QCOMPARE(Run(VersionBlock),
                 QStringLiteral("ORA-06550: line 7, column 12:\nPL/SQL: ORA-00942: table or view does not exist"));
        TOracleResult dual;
        dual.IsQuery = true;
        dual.Columns = {QStringLiteral("DUMMY")};
        dual.Rows = {{QStringLiteral("X")}};
        FServer->AnswerStatement(QStringLiteral("from dual"), dual);
        TOracleQuery q;
        QCOMPARE(Run({QStringLiteral("select dummy"), QStringLiteral("from   dual")}, &q), QString());
        QCOMPARE(q.Field(0, 0).toString(), QStringLiteral("X"));
    }

    void recordWithoutPassword()
    {
        FSession->Commit();
        Run({QStringLiteral("bogus")});
        FSession->SetConnected(false);
        FSession->LogonPassword = QStringLiteral("wrong");
        QVERIFY_THROWS_EXCEPTION(EOracleError, FSession->SetConnected(true));
        QCOMPARE(FServer->RecordLines(),
                 QStringList({
                     QStringLiteral("logon brln@XE"),
                     QStringLiteral("execute alter session set isolation_level=read committed"),
                     QStringLiteral("commit"),
                     QStringLiteral("execute bogus failed: ORA-00900: invalid SQL statement"),
                     QStringLiteral("logoff"),
                     QStringLiteral("logon brln@XE failed: ORA-01017: invalid username/password; logon denied"),
                 }));
        for (const TScriptedEvent &e : FServer->Record()) {
            QVERIFY(!e.User.contains(QStringLiteral("secret")) && !e.Database.contains(QStringLiteral("secret")));
            QVERIFY(!e.Sql.contains(QStringLiteral("secret")));
        }
        QCOMPARE(FServer->OpenConnections(), 0);
    }
};

VCL_TEST_MAIN(tst_ScriptedOracleServer)
#include "tst_ScriptedOracleServer.moc"
