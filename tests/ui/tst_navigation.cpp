// The navigation stack, the controller registry and the two message bars.
#include "animation_clock.h"
#include "app_fixture.h"

#include "shell/controller_registry.h"
#include "shell/plain_message_bar.h"
#include "view/home/home_screen.h"

// Each test builds its own app window, pushes small probe screens on its stack and checks depth,
// routes, controllers, bars or window state. The static Navigator calls act on that window, so a
// test needs its app before using them. ProbeController writes its life cycle to a list owned by
// the test, which shows when the registry closes and deletes it. Titled bars run on a clock
// stepped by hand and can be checked at exact moments, while the slide and the plain bars run in
// real time and are waited for.
class ProbeController : public shell::Controller
{
public:
    explicit ProbeController(QStringList *log) : m_log(log) {}
    ~ProbeController() override { *m_log << QStringLiteral("deleted"); }
    void onInit() override { *m_log << QStringLiteral("init"); }
    void onClose() override { *m_log << QStringLiteral("close"); }

private:
    QStringList *m_log;
};

class ControllerScreen : public shell::Screen
{
    Q_OBJECT
public:
    // The list is not owned and must outlive the screen's controller, whose destructor still
    // writes to it.
    explicit ControllerScreen(QStringList *log)
    {
        // Registered while the screen is being made for its push, so the controller is counted
        // under the new route. The registry takes it over and deletes it when that route leaves.
        shell::Navigator::registry()->put(new ProbeController(log));
    }
};

class OtherScreen : public shell::Screen
{
    Q_OBJECT
};

// A screen whose focused part handles F11 itself, as a player's full-screen key would.
class F11Screen : public shell::Screen
{
    Q_OBJECT
public:
    // Lets the screen take the keyboard focus, so that a key reaches it before the window.
    F11Screen() { setFocusPolicy(Qt::StrongFocus); }
    int presses = 0;

protected:
    // Keys other than F11 go on to the base class and keep their usual effect. Accepting F11 stops
    // it here, so the window does not go to full screen as well.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() != Qt::Key_F11)
            return shell::Screen::keyPressEvent(event);
        ++presses;
        event->accept();
    }
};

// Names the screen a row of windowKeys() starts from; OwnF11 is the one that handles the key
// itself.
enum class TopScreen { Home, Viewer, NoViewer, OwnF11 };
Q_DECLARE_METATYPE(TopScreen)

class TestNavigation : public QObject
{
    Q_OBJECT
private slots:
    void homeIsTheFirstScreen();
    void pushOfTheClassOnTopIsIgnored();
    void pushCompletesWhenItsScreenIsPopped();
    void pushSlidesInOver300ms();
    void registryClosesControllersWhenTheirRouteLeaves();
    void popIfPossibleKeepsTheLastScreen();
    void titledBarsQueueAndShowOneAtATime();
    void backClosesAShowingBarFirst();
    void plainBarsWaitForEachOther();
    void escapeRunsTheTopScreensBack();
    void windowKeys_data();
    void windowKeys();
    void ctrlQQuits();
    void windowTitleNamesTheShownFile();
};

void TestNavigation::homeIsTheFirstScreen()
{
    auto app = makeApp();
    QCOMPARE(app->stack()->depth(), 1);
    QVERIFY(qobject_cast<HomeScreen *>(app->stack()->top()));
    QCOMPARE(app->stack()->top()->routeName(), QStringLiteral("/HomeScreen"));
    QCOMPARE(app->windowTitle(), QStringLiteral("Pellory"));
}

// A second push of the class on top returns false and must not run its factory, so `made` stays 1.
// Its completion still runs, at once, so that a caller waiting for it is not left hanging.
void TestNavigation::pushOfTheClassOnTopIsIgnored()
{
    auto app = makeApp();
    int made = 0;
    bool completedAtOnce = false;
    QVERIFY(app->stack()->pushScreen<OtherScreen>([&] { ++made; return new OtherScreen; }));
    QVERIFY(!app->stack()->pushScreen<OtherScreen>([&] { ++made; return new OtherScreen; },
                                                    [&] { completedAtOnce = true; }));
    QCOMPARE(made, 1);
    QVERIFY(completedAtOnce);
    QCOMPARE(app->stack()->depth(), 2);
}

void TestNavigation::pushCompletesWhenItsScreenIsPopped()
{
    auto app = makeApp();
    bool completed = false;
    app->stack()->pushScreen<OtherScreen>([] { return new OtherScreen; }, [&] { completed = true; });
    // A QPointer turns null when its object is deleted, which lets the test see the disposal
    // without touching a dead screen.
    QPointer<shell::Screen> pushed = app->stack()->top();
    QVERIFY(!completed);
    app->stack()->pop();
    // Completion comes within pop() itself; no event loop runs between the two lines.
    QVERIFY(completed);
    QVERIFY(!pushed); // disposed
    QVERIFY(qobject_cast<HomeScreen *>(app->stack()->top()));
}

void TestNavigation::pushSlidesInOver300ms()
{
    auto app = makeApp();
    // Switched on for this test, which is about the movement itself.
    app->stack()->setAnimationsEnabled(true);
    app->stack()->pushScreen<OtherScreen>([] { return new OtherScreen; });
    shell::Screen *top = app->stack()->top();
    QVERIFY(app->stack()->isAnimating());
    // The new screen starts to the right of its place and ends at x 0.
    QVERIFY(top->x() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!app->stack()->isAnimating(), 1000);
    QCOMPARE(top->x(), 0);
    QVERIFY(!app->stack()->screenAt(0)->isVisible()); // covered, but kept with its state
}

void TestNavigation::registryClosesControllersWhenTheirRouteLeaves()
{
    QStringList log; // outlives the app, whose teardown closes the last controller
    auto app = makeApp();
    app->stack()->pushScreen<ControllerScreen>([&] { return new ControllerScreen(&log); });
    QCOMPARE(log, QStringList{"init"});
    // The controller is counted under its screen's route, which is what ties its life to that
    // route.
    QCOMPARE(app->registry()->countFor(app->stack()->topRouteId()), 1);
    app->stack()->pushScreen<OtherScreen>([] { return new OtherScreen; });
    QCOMPARE(log, QStringList{"init"}); // covered is not closed
    app->stack()->pop();
    // Popping the screen above ends only that screen's route; the controller below has not been
    // touched.
    QCOMPARE(log, QStringList{"init"});
    app->stack()->pop();
    // The order matters: onClose() runs while the controller is still whole, and deletion follows.
    QCOMPARE(log, (QStringList{"init", "close", "deleted"}));
    QCOMPARE(app->registry()->count(), 0);
    // A later visit starts with a fresh controller.
    app->stack()->pushScreen<ControllerScreen>([&] { return new ControllerScreen(&log); });
    // The log was not cleared, so two entries mean one "init" from each visit.
    QCOMPARE(log.count(QStringLiteral("init")), 2);
}

void TestNavigation::popIfPossibleKeepsTheLastScreen()
{
    auto app = makeApp();
    // With only the home screen left this does nothing; one screen has to remain.
    shell::Navigator::popIfPossible();
    QCOMPARE(app->stack()->depth(), 1);
    app->stack()->pushScreen<OtherScreen>([] { return new OtherScreen; });
    shell::Navigator::popIfPossible();
    QCOMPARE(app->stack()->depth(), 1);
}

void TestNavigation::titledBarsQueueAndShowOneAtATime()
{
    // Made before the app, so that it is in place for the bars' animations and outlives them.
    ManualAnimationClock clock;
    auto app = makeApp();
    shell::TitledMessageBarHost *bars = app->messageBars();
    // Reads the position anew at each call, because the bar moves with every clock step.
    const auto barTop = [bars] { return bars->bar()->geometry().top(); };
    shell::Navigator::showError(QStringLiteral("first"));
    shell::Navigator::showError(QStringLiteral("second"));
    QVERIFY(bars->isShowing());
    QCOMPARE(bars->bar()->title(), QStringLiteral("Error"));
    QCOMPARE(bars->bar()->message(), QStringLiteral("first"));
    // The bar on show is not counted as queued: two messages leave one waiting.
    QCOMPARE(bars->queuedCount(), 1);
    QCOMPARE(barTop(), bars->height()); // below the window's edge
    // 1 s in, 3 s shown, 1 s out, then the next one.
    clock.step(500);
    const int halfRisen = barTop();
    QVERIFY(halfRisen < bars->height());
    clock.step(500);
    const int resting = barTop();
    QVERIFY(resting < halfRisen);
    // 3.9 s in all: the rise ended at 1 s and the 3 s of rest end at 4 s, so the bar has not
    // moved.
    clock.step(2900);
    QCOMPARE(barTop(), resting);
    clock.step(600); // 4.5 s: sinking
    QCOMPARE(bars->bar()->message(), QStringLiteral("first"));
    QVERIFY(barTop() > resting && barTop() < bars->height());
    // 5.1 s in all, just past the first bar's 5 s, so the second message has taken its place.
    clock.step(600);
    QCOMPARE(bars->bar()->message(), QStringLiteral("second"));
    QCOMPARE(bars->queuedCount(), 0);
    // The second bar gets its own 5 s: still there after 4.9 s, gone 0.2 s later.
    clock.step(4900);
    QVERIFY(bars->isShowing());
    clock.step(200);
    QVERIFY(!bars->isShowing());
    QVERIFY(bars->isHidden());
}

void TestNavigation::backClosesAShowingBarFirst()
{
    ManualAnimationClock clock;
    auto app = makeApp();
    app->stack()->pushScreen<OtherScreen>([] { return new OtherScreen; });
    shell::Navigator::showError(QStringLiteral("message"));
    // Back comes while the bar is still rising, 0.3 s into its first second.
    clock.step(300);
    shell::Navigator::back();
    QCOMPARE(app->stack()->depth(), 2); // the bar went, the screen stayed
    clock.step(900); // sinks over a second from where Back found it
    QVERIFY(app->messageBars()->isShowing());
    clock.step(200);
    QVERIFY(!app->messageBars()->isShowing());
    shell::Navigator::back();
    QCOMPARE(app->stack()->depth(), 1);
    // No bar is showing and only the home screen is left, so Back has nothing to close.
    shell::Navigator::back();
    QCOMPARE(app->stack()->depth(), 1);
}

void TestNavigation::plainBarsWaitForEachOther()
{
    auto app = makeApp();
    shell::Screen *home = app->stack()->top();
    home->showPlainMessage(QStringLiteral("one"), 300);
    home->showPlainMessage(QStringLiteral("two"), 300);
    shell::PlainMessageBar *bar = home->plainMessageBar();
    QVERIFY(bar->isShowing());
    QCOMPARE(bar->accessibleName(), QStringLiteral("one"));
    QCOMPARE(bar->queuedCount(), 1);
    // The second message appears only after the first one's time; the limit of 1 s leaves room for
    // the 300 ms and the change.
    QTRY_COMPARE_WITH_TIMEOUT(bar->accessibleName(), QStringLiteral("two"), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isShowing(), 1000);
    // QRect's bottom is the last row inside it, so a bar flush with the lower edge ends at height
    // - 1.
    QCOMPARE(bar->geometry().bottom(), home->height() - 1);
}

void TestNavigation::escapeRunsTheTopScreensBack()
{
    auto app = makeApp();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    app->stack()->pushScreen<OtherScreen>([] { return new OtherScreen; });
    QTest::keyClick(app.get(), Qt::Key_Escape);
    QCOMPARE(app->stack()->depth(), 1);
    app->stack()->pushScreen<OtherScreen>([] { return new OtherScreen; });
    // Alt+Left must do the same as Esc.
    QTest::keyClick(app.get(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(app->stack()->depth(), 1);
}

// `depthAfter` counts the home screen too: a viewer on top starts at 2 and a closed one leaves 1.
void TestNavigation::windowKeys_data()
{
    QTest::addColumn<TopScreen>("top");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("depthAfter");
    QTest::addColumn<bool>("fullScreenAfter");
    const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W);
    const QKeySequence f11(Qt::Key_F11);
    QTest::newRow("Ctrl+W closes a viewer") << TopScreen::Viewer << ctrlW << 1 << false;
    QTest::newRow("Ctrl+W keeps the home screen") << TopScreen::Home << ctrlW << 1 << false;
    QTest::newRow("Ctrl+W keeps a screen that is no viewer") << TopScreen::NoViewer << ctrlW << 2 << false;
    QTest::newRow("F11 on the home screen") << TopScreen::Home << f11 << 1 << true;
    QTest::newRow("F11 on a viewer") << TopScreen::Viewer << f11 << 2 << true;
    QTest::newRow("F11 on a screen that is no viewer") << TopScreen::NoViewer << f11 << 2 << true;
    // The sequence holds two key presses made one after the other: the first turns full screen on,
    // the second off.
    QTest::newRow("F11 twice goes back to the window")
        << TopScreen::Viewer << QKeySequence(Qt::Key_F11, Qt::Key_F11) << 2 << false;
    QTest::newRow("F11 with a modifier is no window key")
        << TopScreen::Home << QKeySequence(Qt::SHIFT | Qt::Key_F11) << 1 << false;
    // The depth stays 2 and the window stays as it was, because the screen has accepted the key.
    QTest::newRow("a screen's own F11 comes first") << TopScreen::OwnF11 << f11 << 2 << false;
}

void TestNavigation::windowKeys()
{
    QFETCH(TopScreen, top);
    QFETCH(QKeySequence, keys);
    QFETCH(int, depthAfter);
    QFETCH(bool, fullScreenAfter);
    auto app = makeApp();
    app->activateWindow();
    // Without an active window there is no focused widget, and the keys below would have no
    // target.
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    switch (top) {
    case TopScreen::Home: break;
    case TopScreen::Viewer: app->stack()->pushScreen<StandInViewer>([] { return new StandInViewer; }); break;
    case TopScreen::NoViewer: app->stack()->pushScreen<OtherScreen>([] { return new OtherScreen; }); break;
    case TopScreen::OwnF11: app->stack()->pushScreen<F11Screen>([] { return new F11Screen; }); break;
    }
    // Keys go where typing goes: to the focused part, and up from there.
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused && app->isAncestorOf(focused));
    QTest::keySequence(focused, keys);
    QCOMPARE(app->stack()->depth(), depthAfter);
    QCOMPARE(app->isFullScreen(), fullScreenAfter);
    // Only the OwnF11 row has this screen on top; one press must be handled exactly once.
    if (auto *own = qobject_cast<F11Screen *>(app->stack()->top()))
        QCOMPARE(own->presses, 1);
}

void TestNavigation::ctrlQQuits()
{
    auto app = makeApp();
    app->stack()->pushScreen<StandInViewer>([] { return new StandInViewer; });
    app->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    // Runs from the event loop, once exec() below has started: a quit asked for before that would
    // have no loop to end.
    QTimer::singleShot(0, app.get(), [&app] { QTest::keyClick(app.get(), Qt::Key_Q, Qt::ControlModifier); });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // If Ctrl+Q does not quit, the loop ends after 5 s with code 1, and the comparison with 0
    // fails instead of hanging.
    connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    giveUp.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
}

void TestNavigation::windowTitleNamesTheShownFile()
{
    auto app = makeApp();
    QCOMPARE(app->windowTitle(), QStringLiteral("Pellory"));
    app->stack()->pushScreen<StandInViewer>([] { return new StandInViewer; });
    auto *viewer = qobject_cast<StandInViewer *>(app->stack()->top());
    QVERIFY(viewer);
    // A viewer that has opened nothing yet adds no file name to the title.
    QCOMPARE(app->windowTitle(), QStringLiteral("Pellory"));
    viewer->openFile(QStringLiteral("/home/ann/Documents/report.pdf"));
    // Only the file name is shown, without its folders, joined to the program's name by a spaced
    // dash.
    QCOMPARE(app->windowTitle(), QStringLiteral("report.pdf \u2014 Pellory"));
    viewer->openFile(QStringLiteral("/home/ann/notes — draft.pdf"));
    // A name that itself contains the dash must come through whole and not be cut there.
    QCOMPARE(app->windowTitle(), QStringLiteral("notes — draft.pdf \u2014 Pellory"));
    app->stack()->pop();
    // The title follows the screen on top, so leaving the viewer takes the file name away.
    QCOMPARE(app->windowTitle(), QStringLiteral("Pellory"));
    app->stack()->pushScreen<OtherScreen>([] { return new OtherScreen; });
    QCOMPARE(app->windowTitle(), QStringLiteral("Pellory"));
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
