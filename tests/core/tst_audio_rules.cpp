// The audio player's rules: duration texts, progress, seek targets, rates, and the bar
// display's sizes, wave, placement and glide.
#include "core/media/audio_rules.h"

#include <QtTest>

using namespace core::audio;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(Micros)

class TestAudioRules : public QObject
{
    Q_OBJECT
private slots:
    void formatDuration_data();
    void formatDuration();
    void progressAndFinished_data();
    void progressAndFinished();
    void seekTargets();
    void rateTextsAndTheChipCycle();
    void barWidth_data();
    void barWidth();
    void barHeights();
    void displayHeightFollowsALowArea();
    void waveValuePingPongs();
    void barsAreCentredOrStartAtTheLeft();
    void glideTrailsItsTargets();
};

void TestAudioRules::formatDuration_data()
{
    QTest::addColumn<Micros>("duration");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << Micros(0) << "00:00";
    QTest::newRow("999 ms rounds down") << Micros(999ms) << "00:00";
    QTest::newRow("65 s") << Micros(65s) << "01:05";
    QTest::newRow("59 min 59.999 s") << Micros(59min + 59s + 999999us) << "59:59";
    QTest::newRow("one hour shows its hours") << Micros(1h) << "1:00:00";
    QTest::newRow("1 h 2 min 5 s") << Micros(1h + 2min + 5s) << "1:02:05";
    QTest::newRow("1 h 30 min podcast") << Micros(1h + 30min) << "1:30:00";
    QTest::newRow("hours are not padded") << Micros(12h + 3s) << "12:00:03";
    QTest::newRow("negative reads as zero") << Micros(-5s) << "00:00";
}

void TestAudioRules::formatDuration()
{
    QFETCH(Micros, duration);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(core::audio::formatDuration(duration)), text);
}

void TestAudioRules::progressAndFinished_data()
{
    QTest::addColumn<Micros>("position");
    QTest::addColumn<Micros>("duration");
    QTest::addColumn<double>("progress");
    QTest::addColumn<bool>("finished");
    QTest::newRow("nothing known") << Micros(0) << Micros(0) << 0.0 << false;
    QTest::newRow("duration under 1 ms") << Micros(500us) << Micros(999us) << 0.0 << false;
    QTest::newRow("half way") << Micros(90s) << Micros(180s) << 0.5 << false;
    QTest::newRow("whole milliseconds only") << Micros(1999us) << Micros(4000us) << 0.25 << false;
    QTest::newRow("at the end") << Micros(180s) << Micros(180s) << 1.0 << true;
    QTest::newRow("past the end") << Micros(200s) << Micros(180s) << 1.0 << true;
    QTest::newRow("position without a duration") << Micros(5s) << Micros(0) << 0.0 << false;
}

void TestAudioRules::progressAndFinished()
{
    QFETCH(Micros, position);
    QFETCH(Micros, duration);
    QFETCH(double, progress);
    QFETCH(bool, finished);
    QCOMPARE(core::audio::progress(position, duration), progress);
    QCOMPARE(isFinished(position, duration), finished);
}

void TestAudioRules::seekTargets()
{
    // Ten seconds back from 0:04 stops at the start; forward from three seconds before the end stops at the end.
    QCOMPARE(seekRelativeTarget(4s, 180s, -10), Micros(0));
    QCOMPARE(seekRelativeTarget(177s, 180s, 10), Micros(180s));
    QCOMPARE(seekRelativeTarget(60s, 180s, 10), Micros(70s));
    QCOMPARE(seekRelativeTarget(60s, 180s, -10), Micros(50s));
    // An unknown length (a stream) bounds nothing forward.
    QCOMPARE(seekRelativeTarget(0s, 0s, 10), Micros(10s));
    QCOMPARE(seekRelativeTarget(95s, 0s, 10), Micros(105s));
    QCOMPARE(seekRelativeTarget(5s, 0s, -10), Micros(0));
    QCOMPARE(seekToTarget(180s, 0.5), Micros(90s));
    QCOMPARE(seekToTarget(Micros(3), 0.5), Micros(2)); // to the nearest microsecond
    QCOMPARE(seekToTarget(Micros(1001), 1.0 / 3), Micros(334));
    QCOMPARE(seekToTarget(180s, 1.0), Micros(180s));
}

void TestAudioRules::rateTextsAndTheChipCycle()
{
    QStringList texts;
    for (double rate : kPlaybackRates)
        texts << QString::fromStdString(rateText(rate));
    QCOMPARE(texts, (QStringList{"0.75x", "1x", "1.25x", "1.50x", "2.00x"}));
    // Only exactly 1.0 drops its decimals.
    QCOMPARE(QString::fromStdString(rateText(1.0000001)), QStringLiteral("1.00x"));

    QStringList cycle;
    double rate = 1.0;
    for (int tap = 0; tap < 5; ++tap) {
        rate = nextRate(rate);
        cycle << QString::fromStdString(rateText(rate));
    }
    QCOMPARE(cycle, (QStringList{"1.25x", "1.50x", "2.00x", "0.75x", "1x"}));
    QCOMPARE(nextRate(1.1), 0.75); // not in the list: the first entry
}

void TestAudioRules::barWidth_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("bar");
    QTest::newRow("444 and wider: 12") << 444.0 << 12.0;
    QTest::newRow("800: 12") << 800.0 << 12.0;
    QTest::newRow("276 and narrower: 6") << 276.0 << 6.0;
    QTest::newRow("100: 6") << 100.0 << 6.0;
    QTest::newRow("360: (360 - 108) / 28") << 360.0 << 9.0;
}

void TestAudioRules::barWidth()
{
    QFETCH(double, width);
    QFETCH(double, bar);
    QCOMPARE(core::audio::barWidth(width), bar);
}

void TestAudioRules::barHeights()
{
    const double H = 220;
    QCOMPARE(maxBarHeight(H), 158.4);
    // Playing at value 0: all bars at the minimum.
    for (const BarLook &bar : barTargets(800, H, 0.0, true, 0xDD000000))
        QCOMPARE(bar.height, kMinBarHeight);
    // Playing at value 1: bar 7 at the top, bar 21 at the bottom, bars 0 and 14 half way.
    const BarLooks full = barTargets(800, H, 1.0, true, 0xDD000000);
    QVERIFY(qFuzzyCompare(full[7].height, 158.4));
    QVERIFY(qFuzzyCompare(full[21].height, kMinBarHeight));
    QVERIFY(qFuzzyCompare(full[0].height, (kMinBarHeight + 158.4) / 2));
    QVERIFY(qFuzzyCompare(full[14].height, (kMinBarHeight + 158.4) / 2));
    QCOMPARE(full[0].color, Argb::fromRgba(0xDD000000));
    QCOMPARE(full[0].shadowAlpha, kPlayingShadowAlpha);
    // Not playing: the same wave at the fixed amplitude, faint, with a lighter shadow.
    const BarLooks idle = barTargets(800, H, 0.0, false, 0xDD000000);
    QVERIFY(qFuzzyCompare(idle[7].height, kMinBarHeight + 0.35 * (158.4 - kMinBarHeight)));
    QCOMPARE(idle[0].color, Argb::fromRgba(0x59000000));
    QCOMPARE(idle[0].shadowAlpha, kIdleShadowAlpha);
    QCOMPARE(idle[0].width, 12.0);
}

void TestAudioRules::displayHeightFollowsALowArea()
{
    QCOMPARE(waveDisplayHeight(500), 220.0);
    QCOMPARE(waveDisplayHeight(100), 100.0);
    QVERIFY(qFuzzyCompare(maxBarHeight(waveDisplayHeight(100)), 72.0));
    const BarLooks low = barTargets(800, 100, 1.0, true, 0xDD000000);
    QVERIFY(qFuzzyCompare(low[7].height, 72.0));
}

void TestAudioRules::waveValuePingPongs()
{
    QCOMPARE(waveValue(0), 0.0);
    QCOMPARE(waveValue(450), 0.5);
    QCOMPARE(waveValue(900), 1.0);
    QCOMPARE(waveValue(1350), 0.5);
    QCOMPARE(waveValue(1800), 0.0);
    QCOMPARE(waveValue(1800 + 225), 0.25);
}

void TestAudioRules::barsAreCentredOrStartAtTheLeft()
{
    // 800 wide: 28 bars of 12 with 4 between need 448, centred.
    const BarShapes wide = placeBars(barTargets(800, 220, 0, true, 0xDD000000), 800, 220);
    QCOMPARE(wide[0].x, (800.0 - 448) / 2 + 2);
    QCOMPARE(wide[1].x - wide[0].x, 16.0);
    QCOMPARE(wide[0].y, 220.0 - kMinBarHeight); // standing on the bottom edge
    // Between 276 and 444 the row needs W + 4: it starts at the left edge and runs past the right.
    const BarShapes mid = placeBars(barTargets(360, 220, 0, true, 0xDD000000), 360, 220);
    QCOMPARE(mid[0].x, 2.0);
    QCOMPARE(mid[27].x + mid[27].width + 2, 364.0);
    // Below 276 it needs 280.
    const BarShapes narrow = placeBars(barTargets(200, 220, 0, true, 0xDD000000), 200, 220);
    QCOMPARE(narrow[0].x, 2.0);
    QCOMPARE(narrow[27].x + narrow[27].width + 2, 280.0);
}

void TestAudioRules::glideTrailsItsTargets()
{
    BarLooks low{};
    BarLooks high{};
    for (int i = 0; i < kBarCount; ++i) {
        low[size_t(i)] = {12, 36, Argb::fromRgba(0xDD000000), 0.18};
        high[size_t(i)] = {12, 136, Argb::fromRgba(0x59000000), 0.08};
    }
    BarGlide glide;
    glide.retarget(low, 1000); // first targets are taken as they are
    QCOMPARE(glide.at(1000)[0].height, 36.0);
    glide.retarget(high, 1000);
    QCOMPARE(glide.at(1000)[0].height, 36.0);
    QCOMPARE(glide.at(1090)[0].height, 86.0);
    QVERIFY(qFuzzyCompare(glide.at(1090)[0].shadowAlpha, 0.13));
    QVERIFY(qFuzzyCompare(glide.at(1090)[0].color.a, (0xDD + 0x59) / 2.0 / 255));
    QCOMPARE(glide.at(1180)[0].height, 136.0);
    QCOMPARE(glide.at(5000)[0].height, 136.0);
    // Giving the same target again keeps the running glide.
    glide.retarget(high, 1090);
    QCOMPARE(glide.at(1135)[0].height, 111.0);
    // A new target half way starts from where the bar is.
    glide.retarget(low, 1090);
    QCOMPARE(glide.at(1090)[0].height, 86.0);
    QCOMPARE(glide.at(1180)[0].height, 61.0);
    QCOMPARE(glide.at(1270)[0].height, 36.0);
}

QTEST_APPLESS_MAIN(TestAudioRules)
#include "tst_audio_rules.moc"
