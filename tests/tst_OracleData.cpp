// Tests of the pack's data set and its fields against the scripted server.
#include "OracleData.h"
#include "ScriptedOracleServer.h"
#include "Variants.h"
#include "VclTest.h"

namespace {

// Checks TOracleDataSet's opening, closing, session binding and debugging, and the integer
// conversion of TField. init installs a server and connects FSession, which the data sets borrow
// by pointer. The main query counts tables named XXX, so adding or dropping that table changes its
// result from 1 to 0 and tells a fresh result from a kept one. NamingStep reports through the
// shared DebuggedName which query the debug step was given.
const QStringList KilkSql = {
    QStringLiteral("select count(1) as kilk"),
    QStringLiteral("from   all_tables alt"),
    QStringLiteral("where  upper(alt.table_name) = upper('xxx')"),
};

QString DebuggedName;

void NamingStep(TOracleQuery &Query)
{
    DebuggedName = Query.Name();
}

}

class tst_OracleData : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedOracleServer> FServer;
    std::unique_ptr<TOracleSession> FSession;

private slots:
    void init()
    {
        FServer = InstalledServer(QStringLiteral("brln"), QStringLiteral("secret"), QStringLiteral("XE"));
        FSession = ConnectedSession(QStringLiteral("brln"), QStringLiteral("secret"), QStringLiteral("XE"));
    }
    // The session is destroyed while the server it is connected to still exists, so this order
    // matters.
    void cleanup()
    {
        SetQueryDebugStep(nullptr);
        FSession.reset();
        FServer.reset();
    }

    // An open data set keeps the rows it fetched: after the drop KILK still reads 1, and only
    // Close followed by Open gives 0. Closing also removes the fields, so a pointer from FindField
    // must not be kept across it.
    void reopenGivesFreshCount()
    {
        FServer->AddTable(QStringLiteral("BRLN"), QStringLiteral("XXX"));
        TOracleDataSet ods;
        ods.SQL = KilkSql;
        ods.SetSession(FSession.get());
        ods.Close();  // closed: nothing
        ods.Open();
        QVERIFY(ods.Active());
        QVERIFY(ods.FindField(QStringLiteral("KILK")));
        QCOMPARE(ods.FindField(QStringLiteral("kilk"))->AsInteger(), 1);
        ods.Open();  // open: not run again
        // The logon is not counted, so a size of 1 means the second Open sent nothing.
        QCOMPARE(FServer->ExecutedStatements().size(), 1);

        TOracleQuery drop;
        drop.SetSession(FSession.get());
        drop.SQL = QStringList{QStringLiteral("drop table XXX purge")};
        drop.Execute();
        QCOMPARE(ods.FindField(QStringLiteral("KILK"))->AsInteger(), 1);  // still the old result
        ods.Close();
        QVERIFY(!ods.Active());
        QVERIFY(!ods.FindField(QStringLiteral("KILK")));
        ods.Open();
        QCOMPARE(ods.FindField(QStringLiteral("KILK"))->AsInteger(), 0);
        QVERIFY(!ods.FindField(QStringLiteral("OTHER")));
    }

    void openErrorLeavesClosed()
    {
        TOracleDataSet ods;
        ods.SQL = KilkSql;
        ods.SetSession(FSession.get());
        FServer->FailStatement(QStringLiteral("all_tables"), QStringLiteral("ORA-00942: table or view does not exist"));
        try {
            ods.Open();
            QFAIL("no error");
        } catch (const EOracleError &e) {
            QCOMPARE(e.ErrorCode(), 942);
        }
        QVERIFY(!ods.Active());
        // Without a session Open throws as well, before any field exists.
        TOracleDataSet unbound;
        unbound.SQL = KilkSql;
        QVERIFY_THROWS_EXCEPTION(Exception, unbound.Open());
    }

    void sessionBinding()
    {
        TOracleDataSet ods;
        ods.SQL = KilkSql;
        ods.SetSession(FSession.get());
        ods.Open();
        ods.SetSession(FSession.get());  // unchanged: stays open
        QVERIFY(ods.Active());
        TOracleSession other;
        // Results belong to the session they came from, so a different session closes the data
        // set, even one that is not connected.
        ods.SetSession(&other);
        QVERIFY(!ods.Active());
        QCOMPARE(ods.Session(), &other);
    }

    // SetDebug on the data set is handed to its internal query, which has a fixed name and no
    // owner. The step therefore sees "MainQuery", not a name of the data set.
    void mainQueryDebug()
    {
        TOracleDataSet ods;
        ods.SQL = KilkSql;
        ods.SetSession(FSession.get());
        QCOMPARE(ods.MainQuery()->Name(), QStringLiteral("MainQuery"));
        QVERIFY(!ods.MainQuery()->Owner());
        ods.SetDebug(true);
        QVERIFY(ods.MainQuery()->OwnDebug());
        QVERIFY(ods.Debug());
        SetQueryDebugStep(NamingStep);
        ods.Open();
        QCOMPARE(DebuggedName, QStringLiteral("MainQuery"));
    }

    void asInteger_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("number");
        QTest::newRow("integer") << QVariant(3) << qint64(3);
        QTest::newRow("number") << QVariant(2.0) << qint64(2);
        // A half goes to the even neighbour: 2.5 gives 2, where ordinary rounding would give 3.
        QTest::newRow("half to even") << QVariant(2.5) << qint64(2);
        // Null counts as 0 and does not raise an error, unlike text that is no number.
        QTest::newRow("null") << Null() << qint64(0);
        QTest::newRow("text") << QVariant(QStringLiteral(" 12")) << qint64(12);
    }
    void asInteger()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, number);
        QCOMPARE(TField(QStringLiteral("F"), value).AsInteger(), number);
    }

    void asIntegerOfNonNumber()
    {
        QVERIFY_THROWS_EXCEPTION(EConvertError, TField(QStringLiteral("F"), QStringLiteral("abc")).AsInteger());
    }
};

VCL_TEST_MAIN(tst_OracleData)
#include "tst_OracleData.moc"
