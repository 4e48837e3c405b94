#include "core/spreadsheet/number_text.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void doubles_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction") << 2.5 << "2.5";
        QTest::newRow("whole value gets .0") << 1000.0 << "1000.0";
        QTest::newRow("shortest round trip") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("small plain") << 0.0015 << "0.0015";
        QTest::newRow("1e-6 still plain") << 1e-6 << "0.000001";
        QTest::newRow("below 1e-6 takes exponent") << 1.5e-7 << "1.5e-7";
        QTest::newRow("just below 1e21 plain") << 123456789012345680000.0 << "123456789012345680000.0";
        QTest::newRow("1e21 takes exponent") << 1e21 << "1e+21";
        QTest::newRow("20 digits lose precision") << 12345678901234567890.0 << "12345678901234567000.0";
        QTest::newRow("negative huge") << -2.5e300 << "-2.5e+300";
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NaN";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "Infinity";
        QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity() << "-Infinity";
    }
    void doubles()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(core::doubleText(value)), text);
    }

    void integers()
    {
        QCOMPARE(core::integerText(-4), "-4");
        QCOMPARE(core::integerText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    }
};

QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_number_text.moc"
