// The engine's reusable pixel files: a slot is lent once, comes back when the app lets it go,
// the budget bounds what is made, and the spare made ahead is offered to the app.
#include "engine/pixel_slots.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestPixelSlots : public QObject
{
    Q_OBJECT
private slots:
    void lentOnceAndReusedWhenGivenBack()
    {
        QTemporaryDir dir;
        PixelSlots pool(dir.path(), 8 << 20, 0, {});
        const auto first = pool.acquire(1000);
        QVERIFY(first);
        QVERIFY(first->bytes >= 1000);
        QVERIFY(QFileInfo::exists(dir.filePath(first->name)));
        const auto second = pool.acquire(1000);
        QVERIFY(second);
        QVERIFY(second->name != first->name); // still lent
        pool.release(first->name);
        const auto again = pool.acquire(900);
        QVERIFY(again);
        QCOMPARE(again->name, first->name);
        pool.release(QStringLiteral("../not-a-slot")); // unknown names change nothing
        QCOMPARE(pool.totalBytes(), first->bytes + second->bytes);
    }

    void budgetBoundsWhatIsMade_data()
    {
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<qint64>("asked");
        QTest::addColumn<int>("lent");
        // Slots are made in whole mebibytes.
        QTest::newRow("within") << qint64(10 << 20) << qint64(3 << 20) << 3;
        QTest::newRow("larger than the budget") << qint64(10 << 20) << qint64(20 << 20) << 0;
        QTest::newRow("nothing") << qint64(0) << qint64(1) << 0;
    }
    void budgetBoundsWhatIsMade()
    {
        QFETCH(qint64, budget);
        QFETCH(qint64, asked);
        QFETCH(int, lent);
        QTemporaryDir dir;
        PixelSlots pool(dir.path(), budget, 0, {});
        int count = 0;
        while (count < 10 && pool.acquire(asked))
            ++count;
        QCOMPARE(count, lent);
        QVERIFY(pool.totalBytes() <= budget);
    }

    void spareIsOfferedAheadOfUse()
    {
        QTemporaryDir dir;
        QStringList offered;
        PixelSlots pool(dir.path(), 8 << 20, 4096, [&](const QString &name, qint64 bytes) {
            QCOMPARE(bytes, qint64(1 << 20)); // a whole mebibyte
            offered << name;
        });
        QVERIFY(pool.spareWanted());
        pool.prepareSpare();
        QCOMPARE(offered.size(), 1);
        QVERIFY(!pool.spareWanted());
        const auto lease = pool.acquire(4096);
        QVERIFY(lease);
        QCOMPARE(lease->name, offered.first());
        QVERIFY(pool.spareWanted()); // the last spare went
    }
};

QTEST_APPLESS_MAIN(TestPixelSlots)
#include "tst_pixel_slots.moc"
