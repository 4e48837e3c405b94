/*
 * Checks the text made from doubles and integers, first against fixed examples and then by reading
 * random values back. A double is written with the fewest digits that give the same double again:
 * in plain notation from 1e-6 to below 1e21, with an exponent outside that range, and with ".0"
 * added when a plain number is whole. The appending form is run on one value after another, to
 * show that nothing of an earlier value gets into a later text. The random values also test the
 * separate upper bound on what a text may contain.
 */
#include "core/spreadsheet/number_text.h"

#include <QtTest>

#include <algorithm>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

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
        // The sum is not the double nearest to 0.3, so "0.3" would read back as a different value.
        // All 17 digits are needed here.
        QTest::newRow("shortest round trip") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("small plain") << 0.0015 << "0.0015";
        QTest::newRow("1e-6 still plain") << 1e-6 << "0.000001";
        QTest::newRow("below 1e-6 takes exponent") << 1.5e-7 << "1.5e-7";
        QTest::newRow("just below 1e21 plain") << 123456789012345680000.0 << "123456789012345680000.0";
        QTest::newRow("1e21 takes exponent") << 1e21 << "1e+21";
        // The double needs 17 digits to be told from its neighbours. The places after them are
        // filled with zeros, not with the digits first typed.
        QTest::newRow("20 digits lose precision") << 12345678901234567890.0 << "12345678901234567000.0";
        QTest::newRow("negative huge") << -2.5e300 << "-2.5e+300";
        // Zero keeps its sign, or it would not read back with the same bits.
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

    // Each text must come from its own value alone, whatever was formatted before it.
    void textDoesNotDependOnPreviousValue_data()
    {
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.50 then 1e3") << 1.5 << 1e3 << "1000.0";
        QTest::newRow("1.5 then 0.5") << 1.5 << 0.5 << "0.5";
        // The first value is written with an exponent and the second without one, so a notation
        // carried over would show.
        QTest::newRow("1E-07 then 0.5") << 1e-7 << 0.5 << "0.5";
        QTest::newRow("long mantissa then 0.8192") << 0.12345678901234567 << 0.8191999999999999
                                                   << "0.8191999999999999";
        QTest::newRow("huge then 12") << 1.2345e300 << 12.0 << "12.0";
        QTest::newRow("tiny then 0.66") << -4.9e-324 << 0.6624495318903681 << "0.6624495318903681";
    }
    void textDoesNotDependOnPreviousValue()
    {
        QFETCH(double, before);
        QFETCH(double, value);
        QFETCH(QString, text);
        std::string out;
        core::appendDoubleText(out, before);
        // The string is emptied, so whatever the first value could still change in the second text
        // would have to be kept by the formatting itself.
        out.clear();
        core::appendDoubleText(out, value);
        QCOMPARE(QString::fromStdString(out), text);
    }

    // Random bit patterns cover every magnitude, both signs and subnormals, one after another;
    // scaled ones the magnitudes around the plain notation's ends. Each text also keeps within
    // the bound given without writing it.
    void randomDoublesReadBackExactly()
    {
        // The seed is fixed, so each run tests the same values and a failure can be repeated.
        std::mt19937_64 random(20261215);
        std::uniform_real_distribution<double> mantissa(-10, 10);
        std::string text;
        for (int i = 0; i < 260'000; ++i) {
            // The first 200,000 values are raw bit patterns. The other 60,000 are scaled by powers
            // from -9 to 22, since i % 32 runs from 0 to 31, which crosses both 1e-6 and 1e21.
            const double value = i < 200'000 ? std::bit_cast<double>(random()) : mantissa(random) * std::pow(10.0, i % 32 - 9);
            // Some bit patterns are infinities or NaNs. Their texts are words, checked in the
            // fixed examples.
            if (!std::isfinite(value))
                continue;
            text.clear();
            core::appendDoubleText(text, value);
            core::NumberTextBound bound;
            QVERIFY(core::doubleTextBound(value, bound));
            const auto count = [&](auto pred) { return std::count_if(text.begin(), text.end(), pred); };
            // The digit count includes those of the exponent. The three flags say what may occur,
            // so a flag that is set asks for nothing, and one that is not set forbids its
            // character. The minus is looked for just at the start, because the one in "1.5e-7"
            // belongs to the exponent.
            const bool withinBound = count([](char c) { return c >= '0' && c <= '9'; }) <= bound.digits &&
                                     (bound.minus || text[0] != '-') && (bound.point || count([](char c) { return c == '.'; }) == 0) &&
                                     (bound.exponent || count([](char c) { return c == 'e'; }) == 0);
            if (!withinBound)
                QFAIL(qPrintable(QStringLiteral("\"%1\" beyond its bound").arg(QString::fromStdString(text))));
            double back = 0;
            const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
            // The text must be read without an error and to its last character. The bits are
            // compared because == takes 0.0 and -0.0 for equal.
            if (ec != std::errc() || ptr != text.data() + text.size() || std::bit_cast<std::uint64_t>(back) != std::bit_cast<std::uint64_t>(value))
                QFAIL(qPrintable(QStringLiteral("%1 read back from \"%2\"").arg(value, 0, 'g', 17).arg(QString::fromStdString(text))));
        }
    }

    void integers()
    {
        QCOMPARE(core::integerText(-4), "-4");
        // The lowest value has no positive counterpart in 64 bits, so dropping the sign by plain
        // negation would overflow.
        QCOMPARE(core::integerText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    }
};

QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_number_text.moc"
