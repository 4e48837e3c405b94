/*
 * Tests zooming a table in and out in steps of 0.25, with stops at 3.0 and 0.5. Each step works
 * from the scale of the matrix it is given and yields either a new matrix that only scales or no
 * value when nothing is to happen. The tests feed each result into the next step, or start from
 * scales that lie between the regular steps.
 */
#include "core/spreadsheet/table_zoom.h"

#include <QtTest>

#include <cmath>

namespace {

// Every entry is compared, so leftover panning fails as surely as a wrong scale.
bool isPureScaling(const core::Matrix4 &m, double scale)
{
    const core::Matrix4 expected = core::scalingMatrix(scale);
    for (std::size_t i = 0; i < m.size(); ++i)
        if (std::abs(m[i] - expected[i]) > 1e-12)
            return false;
    return true;
}

} // namespace

class TestTableZoom : public QObject
{
    Q_OBJECT

private slots:
    void zoomInStopsAtThree()
    {
        core::Matrix4 m = core::identityMatrix();
        for (int i = 1; i <= 8; ++i) {
            const auto next = core::zoomedIn(m);
            QVERIFY(next);
            m = *next;
            QVERIFY(isPureScaling(m, 1.0 + 0.25 * i));
        }
        QCOMPARE(core::matrixScale(m), 3.0);
        QVERIFY(!core::zoomedIn(m));
    }

    void zoomOutStopsAtHalf()
    {
        core::Matrix4 m = core::identityMatrix();
        m = *core::zoomedOut(m);
        m = *core::zoomedOut(m);
        QCOMPARE(core::matrixScale(m), 0.5);
        QVERIFY(!core::zoomedOut(m));
    }

    void stepsFromGestureScales_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("zoomIn");
        QTest::addColumn<double>("expected"); // < 0: nothing happens
        // The limit is tested before the step, not after it: 2.9 is under 3, so 2.9 + 0.25 = 3.15
        // stands.
        QTest::newRow("2.9 in goes past 3") << 2.9 << true << 3.15;
        QTest::newRow("0.6 out goes below 0.5") << 0.6 << false << 0.35;
        QTest::newRow("3.1 in does nothing") << 3.1 << true << -1.0;
        QTest::newRow("0.45 out does nothing") << 0.45 << false << -1.0;
    }
    void stepsFromGestureScales()
    {
        QFETCH(double, scale);
        QFETCH(bool, zoomIn);
        QFETCH(double, expected);
        const auto next = zoomIn ? core::zoomedIn(core::scalingMatrix(scale)) : core::zoomedOut(core::scalingMatrix(scale));
        QCOMPARE(next.has_value(), expected > 0);
        if (next)
            QVERIFY(isPureScaling(*next, expected));
    }

    void zoomDropsPanningAndTakesLargestAxis()
    {
        core::Matrix4 m = core::scalingMatrix(1.0);
        m[5] = 2.0;         // y stretched
        m[12] = -300.0;     // panned
        m[13] = 40.0;
        // The larger axis, y at 2.0, counts as the scale, and 2.0 + 0.25 = 2.25 then applies to
        // both axes.
        QCOMPARE(core::matrixScale(m), 2.0);
        QVERIFY(isPureScaling(*core::zoomedIn(m), 2.25));
    }

    void notANumberDoesNothing()
    {
        core::Matrix4 m = core::identityMatrix();
        m[0] = std::nan("");
        QVERIFY(!core::zoomedIn(m));
        QVERIFY(!core::zoomedOut(m));
    }
};

QTEST_APPLESS_MAIN(TestTableZoom)
#include "tst_table_zoom.moc"
