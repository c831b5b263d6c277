// Tests of the computer name and the tick count.
#include "VclTest.h"
#include "WinBase.h"

#include <QSysInfo>
#include <cstring>

// Compares GetComputerNameA with the host name Qt reports, on success and with a buffer one byte
// short, and checks GetTickCount both against a real wait and with a replaced source, which the
// last test takes out again.
class tst_WinBase : public QObject
{
    Q_OBJECT

private slots:
    void computerName()
    {
        char buffer[256];
        // Filled with 'x', so that a missing terminator is not hidden by zero bytes already there.
        std::memset(buffer, 'x', sizeof buffer);
        quint32 size = sizeof buffer;
        QVERIFY(GetComputerNameA(buffer, &size));
        QCOMPARE(QByteArray(buffer), QSysInfo::machineHostName().toLocal8Bit());
        QCOMPARE(size, quint32(std::strlen(buffer)));
        QVERIFY(size > 0 && size <= 255);
    }

    void computerNameBufferTooSmall()
    {
        char buffer[256];
        quint32 size = sizeof buffer;
        QVERIFY(GetComputerNameA(buffer, &size));
        const quint32 length = size;
        char small[256];
        std::memset(small, 'x', sizeof small);
        size = length;  // no room for the NUL
        QVERIFY(!GetComputerNameA(small, &size));
        // On failure the size comes back as the room needed, NUL included: a five-letter name
        // tried with 5 gives 6.
        QCOMPARE(size, length + 1);
        QCOMPARE(small[0], 'x');
    }

    void tickCount()
    {
        const quint32 first = GetTickCount();
        QTest::qWait(20);
        // For example, 4294967290 before and 14 after give 20.
        const quint32 elapsed = GetTickCount() - first;  // unsigned: right across a wrap too
        QVERIFY2(elapsed >= 15 && elapsed < 5000, qPrintable(QString::number(elapsed)));
    }

    void tickCountSource()
    {
        SetTickCountSource([]() -> quint32 { return 4000000000u; });
        QCOMPARE(GetTickCount(), 4000000000u);
        SetTickCountSource(nullptr);
        QVERIFY(GetTickCount() != 4000000000u);
    }
};

VCL_TEST_MAIN(tst_WinBase)
#include "tst_WinBase.moc"
