// The video viewer's arithmetic: progress, skips, the picture's rectangle and the play button.
#include "core/media/video_rules.h"

#include <QtTest>

using namespace core::media;
using namespace std::chrono_literals;
using core::image::FitRect;

// Columns of a test table are stored and fetched by meta-type, so FitRect has to be known to Qt's
// type system before addColumn and QFETCH can carry it. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(FitRect)

namespace {
// Tables carry times as qint64 microseconds. The parameter type does the conversion, so us(5s) is
// 5,000,000 and a bare qint64(999) in a row means 999 microseconds.
qint64 us(microseconds t) { return t.count(); }
} // namespace

// Qt Test runs a slot named x once per row of x_data, pairing them by name, so renaming one half
// of a pair alone cuts the test off from its rows.
class TestVideoRules : public QObject
{
    Q_OBJECT
private slots:
    // Both times are cut to whole milliseconds before dividing: 1999 and 4999 microseconds become
    // 1 and 4 ms, which gives 0.25 and not 0.3999. A duration that is cut to 0 ms gives 0.0
    // instead of a division by zero.
    void progress_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<qint64>("positionUs");
        QTest::addColumn<qint64>("durationUs");
        QTest::addColumn<double>("expected");
        QTest::newRow("not ready") << false << us(5s) << us(10s) << 0.0;
        QTest::newRow("half way") << true << us(5s) << us(10s) << 0.5;
        QTest::newRow("whole milliseconds, truncated") << true << qint64(999) << qint64(1999) << 0.0;
        QTest::newRow("truncation on both sides") << true << qint64(1999) << qint64(4999) << 0.25;
        QTest::newRow("zero-length video") << true << qint64(0) << qint64(0) << 0.0;
        QTest::newRow("under 1 ms counts as zero length") << true << qint64(900) << qint64(999) << 0.0;
        // The ratio is passed on as it is, 15 s / 10 s = 1.5, so a caller that needs a value from
        // 0 to 1 has to limit it itself.
        QTest::newRow("not limited past the end") << true << us(15s) << us(10s) << 1.5;
        QTest::newRow("at the end") << true << us(10s) << us(10s) << 1.0;
    }
    void progress()
    {
        QFETCH(bool, ready);
        QFETCH(qint64, positionUs);
        QFETCH(qint64, durationUs);
        QFETCH(double, expected);
        // QCOMPARE allows doubles a small relative error, which shrinks to nothing at zero, so the
        // rows expecting 0.0 need an exact zero.
        QCOMPARE(videoProgress(ready, microseconds(positionUs), microseconds(durationUs)), expected);
    }

    // A skip is limited to the range from 0 to the duration, but a duration of zero means the
    // length is unknown and drops the upper limit while the lower one stays.
    void skipTarget_data()
    {
        QTest::addColumn<qint64>("positionUs");
        QTest::addColumn<qint64>("durationUs");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qint64>("expectedUs");
        QTest::newRow("back at 0:04 stops at 0:00") << us(4s) << us(60s) << -10 << qint64(0);
        QTest::newRow("forward 3 s before the end stops at the end") << us(57s) << us(60s) << 10 << us(60s);
        QTest::newRow("forward in the middle") << us(20s) << us(60s) << 10 << us(30s);
        QTest::newRow("back in the middle keeps microseconds") << us(20s) + 250 << us(60s) << -10 << us(10s) + 250;
        QTest::newRow("forward with an unknown length is not bounded") << us(95s) << qint64(0) << 10 << us(105s);
        QTest::newRow("back with an unknown length stops at 0:00") << us(4s) << qint64(0) << -10 << qint64(0);
        // The limit applies to the target and not to the direction: 75 s - 10 s = 65 s is still
        // past the end of 60 s, so a skip back lands on the end.
        QTest::newRow("back from past the end") << us(75s) << us(60s) << -10 << us(60s);
    }
    void skipTarget()
    {
        QFETCH(qint64, positionUs);
        QFETCH(qint64, durationUs);
        QFETCH(int, seconds);
        QFETCH(qint64, expectedUs);
        // The bare tick count is compared, so the function has to return its target in
        // microseconds for the numbers to match.
        QCOMPARE(relativeSeekTarget(microseconds(positionUs), microseconds(durationUs), seconds).count(), expectedUs);
    }

    // A size with a zero or negative side has no usable ratio and counts as square, which also
    // keeps 640 / 0 from being divided.
    void aspectRatio()
    {
        QCOMPARE(pictureAspectRatio(320, 160), 2.0);
        QCOMPARE(pictureAspectRatio(0, 0), 1.0);
        QCOMPARE(pictureAspectRatio(640, 0), 1.0);
        QCOMPARE(pictureAspectRatio(-4, 3), 1.0);
    }

    // The largest rectangle of the given ratio is centred in the area. For ratio 2.0 in 400 x 1000
    // the width limits it: the height is 400 / 2 = 200 and y is (1000 - 200) / 2 = 400.
    void fittedRectangle_data()
    {
        QTest::addColumn<double>("aspect");
        QTest::addColumn<FitRect>("area");
        QTest::addColumn<FitRect>("expected");
        QTest::newRow("wide video in a tall area: full width, half that high, centred")
            << 2.0 << FitRect{0, 0, 400, 1000} << FitRect{0, 400, 400, 200};
        QTest::newRow("tall video in a wide area: full height, centred")
            << 0.5 << FitRect{0, 0, 1000, 400} << FitRect{400, 0, 200, 400};
        QTest::newRow("grows beyond the picture's own size") << 16.0 / 9 << FitRect{0, 0, 3200, 1800}
                                                             << FitRect{0, 0, 3200, 1800};
        QTest::newRow("square when no size is known") << 1.0 << FitRect{10, 20, 300, 100} << FitRect{110, 20, 100, 100};
        // The area's own origin is added to the centring: the height is 50, so y is 7 + (100 - 50)
        // / 2 = 32, while x stays at 5.
        QTest::newRow("offset area") << 2.0 << FitRect{5, 7, 100, 100} << FitRect{5, 32, 100, 50};
        QTest::newRow("empty area") << 2.0 << FitRect{0, 0, 0, 0} << FitRect{0, 0, 0, 0};
        QTest::newRow("unusable ratio taken as square") << 0.0 << FitRect{0, 0, 200, 100} << FitRect{50, 0, 100, 100};
    }
    void fittedRectangle()
    {
        QFETCH(double, aspect);
        QFETCH(FitRect, area);
        QFETCH(FitRect, expected);
        // Fields are compared one at a time so that a failure names the side that is off.
        const FitRect got = fitAspectRatio(aspect, area);
        QCOMPARE(got.x, expected.x);
        QCOMPARE(got.y, expected.y);
        QCOMPARE(got.width, expected.width);
        QCOMPARE(got.height, expected.height);
    }

    // Turning and mirroring cannot simply swap places: with the mirror moved to the front, the
    // turn runs the other way, so 90 becomes 360 - 90 = 270, while 0 and 180 are their own
    // opposites.
    void turnsBetweenOrientations()
    {
        using core::image::Orientation;
        // Turned first and mirrored after, as a video frame is painted.
        QCOMPARE(mirrorFirst(90, true), (Orientation{true, 270}));
        QCOMPARE(mirrorFirst(180, true), (Orientation{true, 180}));
        QCOMPARE(mirrorFirst(0, true), (Orientation{true, 0}));
        QCOMPARE(mirrorFirst(270, false), (Orientation{false, 270}));
        // What is left to turn after a frame painted one way to show it another.
        QCOMPARE(turnBetween({true, 180}, {true, 0}).value_or(-1), 180);
        // No turn is -1, so an empty result fails the comparison instead of passing for a turn of
        // 0.
        QCOMPARE(turnBetween({false, 90}, {false, 90}).value_or(-1), 0);
        // The turn is the wanted angle less the painted one, brought back into one full circle: 90
        // - 270 = -180, which is 180 clockwise.
        QCOMPARE(turnBetween({false, 270}, {false, 90}).value_or(-1), 180);
        QCOMPARE(turnBetween({false, 0}, {false, 270}).value_or(-1), 270);
        QVERIFY(!turnBetween({false, 0}, {true, 0})); // no turn mirrors
    }

    // The checks rank in this order: not ready wins over the playing flag, then reaching a known
    // end wins over it, and after that the flag decides. The enum values travel as int, so the
    // columns need no meta-type of their own.
    void playButton_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<qint64>("positionUs");
        QTest::addColumn<qint64>("durationUs");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("step");
        QTest::newRow("not ready") << false << qint64(0) << qint64(0) << false << int(PlayIcon::Play)
                                   << int(PlayPauseStep::Nothing);
        QTest::newRow("not ready, player says playing") << false << us(1s) << us(9s) << true << int(PlayIcon::Play)
                                                        << int(PlayPauseStep::Nothing);
        QTest::newRow("playing") << true << us(1s) << us(9s) << true << int(PlayIcon::Pause) << int(PlayPauseStep::Pause);
        QTest::newRow("paused") << true << us(1s) << us(9s) << false << int(PlayIcon::Play) << int(PlayPauseStep::Play);
        QTest::newRow("ended") << true << us(9s) << us(9s) << false << int(PlayIcon::Replay)
                               << int(PlayPauseStep::RestartFromZero);
        QTest::newRow("past the end while still playing") << true << us(10s) << us(9s) << true << int(PlayIcon::Replay)
                                                          << int(PlayPauseStep::RestartFromZero);
        // A duration of zero is unknown (a stream): a position past it has not ended anything.
        QTest::newRow("unknown length, playing") << true << us(7s) << qint64(0) << true << int(PlayIcon::Pause)
                                                 << int(PlayPauseStep::Pause);
        QTest::newRow("unknown length, paused") << true << us(7s) << qint64(0) << false << int(PlayIcon::Play)
                                                << int(PlayPauseStep::Play);
        // Position 0 equals duration 0 here, so a plain "position >= duration" would offer a
        // replay of a video that has not started.
        QTest::newRow("unknown length, at its start") << true << qint64(0) << qint64(0) << false << int(PlayIcon::Play)
                                                      << int(PlayPauseStep::Play);
    }
    // The tag has to match as a whole. Text that is not one of the quarter turns, with or without
    // the flip prefix, falls back to upright and unmirrored, even when it begins with a good tag
    // as "rotate-90x" does.
    void orientationTags_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<int>("degrees");
        QTest::newRow("upright") << "rotate-0" << false << 0;
        QTest::newRow("phone held upright") << "rotate-90" << false << 90;
        QTest::newRow("upside down") << "rotate-180" << false << 180;
        QTest::newRow("other way up") << "rotate-270" << false << 270;
        QTest::newRow("mirrored") << "flip-rotate-0" << true << 0;
        QTest::newRow("mirrored and turned") << "flip-rotate-270" << true << 270;
        QTest::newRow("not a quarter turn") << "rotate-45" << false << 0;
        QTest::newRow("unknown word") << "sideways" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("trailing text") << "rotate-90x" << false << 0;
    }
    void orientationTags()
    {
        QFETCH(QString, tag);
        QFETCH(bool, mirror);
        QFETCH(int, degrees);
        const std::string text = tag.toStdString();
        QCOMPARE(orientationFromTag(text), (core::image::Orientation{mirror, degrees}));
    }

    // Angles are brought into one circle first: -90 + 360 = 270 and 450 - 360 = 90.
    void orientationDegrees()
    {
        QCOMPARE(orientationFromDegrees(90).clockwiseDegrees, 90);
        QCOMPARE(orientationFromDegrees(-90).clockwiseDegrees, 270);
        QCOMPARE(orientationFromDegrees(450).clockwiseDegrees, 90);
        QCOMPARE(orientationFromDegrees(100).clockwiseDegrees, 90); // nearest quarter
        QCOMPARE(orientationFromDegrees(0), core::image::Orientation{});
    }

    // The icon and the step are asked for with the same inputs, so a row fails if the button would
    // show one thing and do another.
    void playButton()
    {
        QFETCH(bool, ready);
        QFETCH(qint64, positionUs);
        QFETCH(qint64, durationUs);
        QFETCH(bool, playing);
        QFETCH(int, icon);
        QFETCH(int, step);
        const microseconds p(positionUs), d(durationUs);
        QCOMPARE(int(playIcon(ready, p, d, playing)), icon);
        QCOMPARE(int(playPauseStep(ready, p, d, playing)), step);
    }
};

// These are plain calculations, so no application object is created. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestVideoRules)
#include "tst_video_rules.moc"
