// The viewer frame and the pick-a-file procedure.
#include "app_fixture.h"
#include "core/xlsx_fixture.h"
#include "pdf_fixture.h"

#include "kit/icon_button.h"
#include "kit/scaling.h"
#include "kit/soft_label_button.h"
#include "kit/soft_surface.h"
#include "kit/styled_label.h"
#include "kit/theme_host.h"
#include "shell/folder_neighbours.h"
#include "shell/plain_message_bar.h"
#include "kit/side_drawer.h"
#include "kit/soft_icon_button.h"
#include "shell/viewer_catalog.h"
#include "view/doc/doc_viewer/pdf_viewer.h"
#include "view/doc/preview/file_preview.h"
#include "view/doc/preview/pdf_view.h"
#include "view/home/about_us_screen.h"
#include "view/home/drawer_item.h"
#include "view/home/faq_screen.h"
#include "view/home/home_screen.h"
#include "view/home/privacy_policy_screen.h"
#include "view/home/support_screen.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTemporaryDir>
#include <cmath>

Q_DECLARE_METATYPE(shell::ViewerFrameParams)
Q_DECLARE_METATYPE(core::DocumentKind)

class TestViewerFrame : public QObject
{
    Q_OBJECT
private slots:
    void frameShowsEmptyTextThenFileName();
    // A slot with the _data suffix is not a test of its own: Qt Test calls it first to fill the
    // rows for the slot of the same name, so the two names have to change together. Tests run in
    // the order they are declared here.
    void titleFollowsTheWindowWidth_data();
    void titleFollowsTheWindowWidth();
    void longFileNameIsElided();
    void variantsDifferOnlyWhereTheyShould();
    void titleReadsOnTheHeaderInBothVariants_data();
    void titleReadsOnTheHeaderInBothVariants();
    void pickPassesTheFilterAndKeepsTheFileOnCancel();
    void wrongTypeShowsTheBarAndKeepsTheFile();
    void dialogFailureIsReportedTheViewersWay_data();
    void dialogFailureIsReportedTheViewersWay();
    void resultAfterTheScreenClosedIsDropped();
    void qtDialogShowsTheExactFilterLabel();
    void realDialogLeavesNoSettingsBehind();
    void runThroughEveryScreenLeavesNothingBehind();
    void ctrlOOpensTheDialog();
    void neighboursOfTheShownFile_data();
    void neighboursOfTheShownFile();
    void stepsGoThroughThePickWithoutTheDialog();
    void folderChangesAreFollowed();
    void largeFolderIsReadOffTheInterfaceThread();
    void stepKeysReachEveryViewer_data();
    void stepKeysReachEveryViewer();

private:
    // The stack receives the new viewer through a factory and hands it back only as its top
    // screen, hence the cast. The pointer is borrowed: once the screen is popped it must not be
    // used again.
    StandInViewer *pushStandIn(MyApp &app)
    {
        app.stack()->pushScreen<StandInViewer>([] { return new StandInViewer; });
        return qobject_cast<StandInViewer *>(app.stack()->top());
    }
};

void TestViewerFrame::frameShowsEmptyTextThenFileName()
{
    auto app = makeApp();
    StandInViewer *viewer = pushStandIn(*app);
    shell::ViewerFrame *frame = viewer->frame();
    QCOMPARE(frame->titleLabel()->fullText(), QStringLiteral("PDF View"));
    QCOMPARE(frame->fileNameLineText(), QStringLiteral("No pdf file selected"));
    QCOMPARE(frame->chooseButton()->text(), QStringLiteral("Choose Pdf"));
    QCOMPARE(frame->backButton()->accessibleName(), QStringLiteral("Back"));
    // A Windows path has to be cut at its backslashes on every platform, and the case of the name
    // stays as it was given.
    frame->setCurrentFile(QStringLiteral(R"(C:\Docs\Report.PDF)"));
    QCOMPARE(frame->fileNameLineText(), QStringLiteral("Report.PDF"));
    frame->setCurrentFile(QStringLiteral("/home/ann/notes/Report.pdf"));
    QCOMPARE(frame->fileNameLineText(), QStringLiteral("Report.pdf"));
}

void TestViewerFrame::titleFollowsTheWindowWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("titlePixels");
    // The title is one thirty-sixth of the window width: 360 / 36 = 10, 1080 / 36 = 30 and 1280 /
    // 36 = 35.5556.
    QTest::newRow("360") << 360 << 10.0;
    QTest::newRow("1080") << 1080 << 30.0;
    QTest::newRow("1280") << 1280 << 35.5556;
}

void TestViewerFrame::titleFollowsTheWindowWidth()
{
    QFETCH(int, width);
    QFETCH(double, titlePixels);
    auto app = makeApp(1280, 800);
    StandInViewer *viewer = pushStandIn(*app);
    // The window's minimum size is for people; the rule itself holds at any width.
    app->setMinimumSize(0, 0);
    app->resize(width, 700);
    // The new width reaches the scaling only once the resize has been handled, so the test waits
    // for it before reading the font.
    QTRY_COMPARE(kit::Scaling::instance().windowWidth(), double(width));
    const QFont font = viewer->frame()->titleLabel()->font();
    // Points are 1/72 inch, so the size in pixels is points times dpi over 72. At 96 dpi, a 30
    // pixel title has a font of 22.5 points.
    const double pixels = font.pointSizeF() * kit::logicalDpi() / 72.0;
    // The tolerance covers the rounded expected value, 35.5556 for 35.5555..., and the conversion
    // to points and back.
    QVERIFY2(qAbs(pixels - titlePixels) < 0.01, qPrintable(QString::number(pixels)));
    QCOMPARE(font.families().value(0), QStringLiteral("Caveat Brush"));
}

void TestViewerFrame::longFileNameIsElided()
{
    auto app = makeApp(600, 500);
    StandInViewer *viewer = pushStandIn(*app);
    // With its extension the name has 304 characters, far more than fit in a window 600 wide.
    const QString longName = QString(300, QLatin1Char('x')) + QStringLiteral(".pdf");
    viewer->frame()->setCurrentFile(QStringLiteral("/tmp/") + longName);
    // The pending layout work has to run first, as the label can only shorten its text once it
    // knows its width.
    QCoreApplication::processEvents();
    kit::StyledLabel *line = viewer->frame()->fileNameLabel();
    // The label keeps the whole name apart from what it draws: fullText() is unshortened, while
    // text() ends in the ellipsis character U+2026.
    QCOMPARE(line->fullText(), longName);
    QVERIFY(line->text().endsWith(QChar(0x2026)));
    // A label that asked for room for its whole text would push the window wider instead of being
    // shortened.
    QVERIFY(line->width() < 600);
    QVERIFY(!line->wordWrap());
}

void TestViewerFrame::variantsDifferOnlyWhereTheyShould()
{
    using namespace shell;
    // Pins the parameters that set one viewer apart from another, so that a change to a shared
    // default which leaks into a single frame is noticed here.
    QCOMPARE(frames::pdf().back, BackAction::PopIfPossible);
    QCOMPARE(frames::text().back, BackAction::Pop);
    QCOMPARE(frames::audio().back, BackAction::StateBack);
    QCOMPARE(frames::video().back, BackAction::Pop);
    QVERIFY(frames::pdf().extensionTest && frames::image().extensionTest);
    QVERIFY(!frames::excel().extensionTest && !frames::csv().extensionTest && !frames::text().extensionTest);
    QCOMPARE(frames::text().chooseGap, ChooseGap::WhileFileShown);
    // Having no title colour is a case of its own: the title then takes the theme's default text
    // colour, which titleReadsOnTheHeaderInBothVariants() checks.
    QVERIFY(!frames::text().titleColor.has_value());
    QVERIFY(!frames::excel().finalGap && !frames::csv().finalGap);
    QVERIFY(!frames::audio().gapAfterBack && frames::audio().chooseGap == ChooseGap::Never);
    QCOMPARE(frames::audio().headerColor, QColor::fromRgba(0xFFF4F6F8));
    QCOMPARE(frames::audio().headerMargins, QMargins(12, 16, 12, 16));
    QCOMPARE(frames::excel().title, QStringLiteral("Excel View"));
    QCOMPARE(frames::excel().emptyText, QStringLiteral("No Excel file selected"));
    QCOMPARE(frames::csv().chooseLabel, QStringLiteral("Choose Csv"));
}

void TestViewerFrame::titleReadsOnTheHeaderInBothVariants_data()
{
    QTest::addColumn<shell::ViewerFrameParams>("params");
    QTest::addColumn<bool>("dark");
    // Seven frames, each in light and dark, give 14 rows. A new frame has to be added to this list
    // by hand to be covered.
    const QList<std::pair<const char *, shell::ViewerFrameParams>> frames{
        {"pdf", shell::frames::pdf()},     {"image", shell::frames::image()}, {"text", shell::frames::text()},
        {"excel", shell::frames::excel()}, {"csv", shell::frames::csv()},     {"audio", shell::frames::audio()},
        {"video", shell::frames::video()}};
    for (const auto &[name, params] : frames) {
        QTest::addRow("%s light", name) << params << false;
        QTest::addRow("%s dark", name) << params << true;
    }
}

void TestViewerFrame::titleReadsOnTheHeaderInBothVariants()
{
    QFETCH(shell::ViewerFrameParams, params);
    QFETCH(bool, dark);
    // The theme is shared by the whole program, so the frame is built while the variant is set and
    // the light one is restored before the first check. A failing check returns at once and would
    // otherwise leave the later tests in the dark variant.
    kit::ThemeHost::instance().setDark(dark);
    const shell::ViewerFrame frame(params);
    kit::ThemeHost::instance().setDark(false);
    // The header panel keeps its light colour in the dark variant, so the title keeps a dark ink.
    const QColor header = params.headerColor;
    const QColor ink = frame.titleLabel()->palette().color(QPalette::WindowText);
    // Relative luminance as WCAG defines it: each sRGB channel is made linear first, then weighted
    // by how bright the eye finds it. Black gives 0 and white gives 1.
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // The ink may be partly transparent, so its contrast is measured on the colour that results
    // over the header. Black at alpha 0.5 on white, for example, is seen as a middle grey of 0.5
    // per channel.
    const double a = ink.alphaF();
    const QColor shown = QColor::fromRgbF(float(ink.redF() * a + header.redF() * (1 - a)), float(ink.greenF() * a + header.greenF() * (1 - a)),
                                          float(ink.blueF() * a + header.blueF() * (1 - a)));
    // The contrast ratio is (lighter + 0.05) / (darker + 0.05), from 1 for equal colours to 21 for
    // black on white. Sorting the two first makes it independent of which one is the ink.
    const double lighter = std::max(luminance(shown), luminance(header)) + 0.05;
    const double darker = std::min(luminance(shown), luminance(header)) + 0.05;
    QVERIFY2(lighter / darker >= 7, qPrintable(ink.name(QColor::HexArgb)));
    // A frame without its own title colour must use the light theme's ink in the dark rows too,
    // since the header behind it stays light.
    if (!params.titleColor)
        QCOMPARE(ink, kit::SoftTheme::light().defaultTextColor);
}

void TestViewerFrame::pickPassesTheFilterAndKeepsTheFileOnCancel()
{
    // The fake dialog is declared before the app, so it is destroyed after it and is still there
    // for as long as a screen could ask it for a file.
    FakeFileDialog dialog;
    auto app = makeApp();
    StandInViewer *viewer = pushStandIn(*app);
    // The answer has to be queued before the choice: it is delivered within chooseFile(), which is
    // why the checks below need no waiting.
    dialog.queue(FakeFileDialog::chosen(QStringLiteral("/data/first.pdf")));
    viewer->chooseFile();
    QCOMPARE(dialog.requests.size(), size_t(1));
    QCOMPARE(dialog.requests[0].extensions, QStringList{QStringLiteral("pdf")});
    QCOMPARE(viewer->frame()->currentFile(), QStringLiteral("/data/first.pdf"));
    // Cancelling is not an error: the file shown before stays, and no message bar is created.
    dialog.queue(FakeFileDialog::cancelled());
    viewer->chooseFile();
    QCOMPARE(viewer->frame()->currentFile(), QStringLiteral("/data/first.pdf"));
    QVERIFY(!viewer->plainMessageBar());
}

void TestViewerFrame::wrongTypeShowsTheBarAndKeepsTheFile()
{
    FakeFileDialog dialog;
    auto app = makeApp();
    StandInViewer *viewer = pushStandIn(*app);
    // The upper-case extension is accepted, so the test for the type ignores case.
    dialog.queue(FakeFileDialog::chosen(QStringLiteral(R"(C:\Docs\Report.PDF)")));
    viewer->chooseFile();
    QCOMPARE(viewer->frame()->fileNameLineText(), QStringLiteral("Report.PDF"));
    // The dialog's filter is no guarantee of the type, so the choice is tested again after it. A
    // refused file leaves the earlier one in place.
    dialog.queue(FakeFileDialog::chosen(QStringLiteral("/data/notes.txt")));
    viewer->chooseFile();
    QCOMPARE(viewer->frame()->currentFile(), QStringLiteral(R"(C:\Docs\Report.PDF)"));
    QVERIFY(viewer->plainMessageBar() && viewer->plainMessageBar()->isShowing());
    QCOMPARE(viewer->plainMessageBar()->accessibleName(), QStringLiteral("Please select a valid PDF file"));
}

void TestViewerFrame::dialogFailureIsReportedTheViewersWay_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("diagnostic line") << int(shell::FailureReport::Kind::DiagnosticLine);
    QTest::newRow("plain bar") << int(shell::FailureReport::Kind::PlainBar);
    QTest::newRow("titled bar") << int(shell::FailureReport::Kind::TitledBar);
    QTest::newRow("controller error") << int(shell::FailureReport::Kind::ControllerError);
}

void TestViewerFrame::dialogFailureIsReportedTheViewersWay()
{
    QFETCH(int, kind);
    FakeFileDialog dialog;
    auto app = makeApp();
    StandInViewer *viewer = pushStandIn(*app);
    QString kept;
    // The callback only matters for the controller kind, where the text is handed over instead of
    // shown. The other kinds find the same prefix and error text in the log or in a bar.
    shell::FailureReport report{shell::FailureReport::Kind(kind), QStringLiteral("Prefix: "),
                                [&](const QString &text) { kept = text; }, {}, {}};
    // The expected message has to be announced before the procedure runs. It is also a check: Qt
    // Test fails the test if the message never comes.
    if (report.kind == shell::FailureReport::Kind::DiagnosticLine)
        QTest::ignoreMessage(QtDebugMsg, "Prefix: no dialog");
    bool chosen = false;
    dialog.queue(FakeFileDialog::failed(QStringLiteral("no dialog")));
    shell::PickProcedure::run(viewer, viewer, {.extensions = {QStringLiteral("csv")}, .failure = report},
                              [&](const QString &) { chosen = true; });
    // A failure must end in the report alone, without the callback for a chosen file being called
    // as well.
    QVERIFY(!chosen);
    switch (report.kind) {
    case shell::FailureReport::Kind::DiagnosticLine:
        // The diagnostic kind stays out of the user's sight, so neither the viewer's own bar nor
        // the app's bar may appear.
        QVERIFY(!viewer->plainMessageBar());
        QVERIFY(!app->messageBars()->isShowing());
        break;
    case shell::FailureReport::Kind::PlainBar:
        QCOMPARE(viewer->plainMessageBar()->accessibleName(), QStringLiteral("Prefix: no dialog"));
        break;
    case shell::FailureReport::Kind::TitledBar:
        QCOMPARE(app->messageBars()->bar()->message(), QStringLiteral("Prefix: no dialog"));
        break;
    case shell::FailureReport::Kind::ControllerError:
        QCOMPARE(kept, QStringLiteral("Prefix: no dialog"));
        break;
    }
}

void TestViewerFrame::resultAfterTheScreenClosedIsDropped()
{
    FakeFileDialog dialog;
    // With answers held, chooseFile() returns while its request is still open, which leaves time
    // to close the screen before answerNext() delivers the result.
    dialog.holdAnswers = true;
    auto app = makeApp();
    StandInViewer *viewer = pushStandIn(*app);
    viewer->chooseFile();
    app->stack()->pop(); // the user left while the dialog was open
    dialog.queue(FakeFileDialog::chosen(QStringLiteral("/data/late.pdf")));
    dialog.answerNext(); // must not touch the deleted screen
    // Only the home screen is left, so the late answer has neither brought the viewer back nor
    // pushed another screen.
    QCOMPARE(app->stack()->depth(), 1);
    // Two dialogs from one screen are handled in the order they close.
    viewer = pushStandIn(*app);
    // Both requests are open at once. The answers arrive as a.pdf and then b.pdf, and the later
    // one is what stays on show.
    viewer->chooseFile();
    viewer->chooseFile();
    dialog.queue(FakeFileDialog::chosen(QStringLiteral("/data/a.pdf")));
    dialog.queue(FakeFileDialog::chosen(QStringLiteral("/data/b.pdf")));
    dialog.answerNext();
    dialog.answerNext();
    QCOMPARE(viewer->frame()->currentFile(), QStringLiteral("/data/b.pdf"));
}

void TestViewerFrame::qtDialogShowsTheExactFilterLabel()
{
    const QStringList excel{QStringLiteral("xlsx"), QStringLiteral("xls")};
    QCOMPARE(shell::FileDialogService::filterLabel(excel), QStringLiteral("Files (*.xlsx,*.xls)"));
    QCOMPARE(shell::FileDialogService::filterPattern(excel), QStringLiteral("*.xlsx;*.xls"));
    QFileDialog dialog;
    // Only Qt's own dialog has the combo box looked up below; a native one has no such child.
    // Hiding the details drops the last pair of brackets from the filter, so the label has to
    // carry its own "(*.xlsx,*.xls)" in front of the real patterns.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(shell::FileDialogService::qtNameFilter(excel));
    auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(combo);
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->itemText(0), QStringLiteral("Files (*.xlsx,*.xls)"));
    // Both cases of a name are listed, as the filter means on every platform.
    QTemporaryDir dir;
    for (const char *name : {"a.xlsx", "B.XLS", "c.csv"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The brackets accept either case for each letter, so the patterns do not depend on how the
    // platform compares names: B.XLS matches the second one, a.xlsx the first, and c.csv neither.
    const QStringList patterns{QStringLiteral("*.[xX][lL][sS][xX]"), QStringLiteral("*.[xX][lL][sS]")};
    QVERIFY(shell::FileDialogService::qtNameFilter(excel).endsWith(QStringLiteral("(") + patterns.join(' ') + ")"));
    QStringList listed = QDir(dir.path()).entryList(patterns, QDir::Files);
    // Sorting without regard to case puts a.xlsx before B.XLS; by character code the capital B
    // would come first.
    listed.sort(Qt::CaseInsensitive);
    QCOMPARE(listed, (QStringList{"a.xlsx", "B.XLS"}));
}

void TestViewerFrame::realDialogLeavesNoSettingsBehind()
{
    // The configuration and data folders point at empty ones from the start (see main):
    // choose a file in the real dialog, close it, and find them still empty.
    QTemporaryDir files;
    QFile picked(files.filePath(QStringLiteral("report.pdf")));
    QVERIFY(picked.open(QIODevice::WriteOnly));
    picked.close();
    auto app = makeApp();
    StandInViewer *viewer = pushStandIn(*app);
    // No fake dialog exists in this test, so the choice opens the real one.
    viewer->chooseFile();
    QFileDialog *dialog = nullptr;
    // The dialog is not modal, so the search through the visible top-level windows is what finds
    // it. The pointer is assigned inside the condition, which keeps it for the steps below once
    // the wait succeeds.
    QTRY_VERIFY((dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) ||
                [&] {
                    for (QWidget *w : QApplication::topLevelWidgets())
                        if ((dialog = qobject_cast<QFileDialog *>(w)) && w->isVisible())
                            return true;
                    return false;
                }());
    QVERIFY(!dialog->isModal()); // the window stays live
    QCOMPARE(dialog->nameFilters().size(), 1);
    dialog->setDirectory(files.path());
    dialog->selectFile(picked.fileName());
    // QFileDialog makes accept() protected, while it is public in QDialog. The call is virtual, so
    // going through the base still runs the file dialog's own version.
    static_cast<QDialog *>(dialog)->accept();
    QTRY_COMPARE(viewer->frame()->currentFile(), picked.fileName());
    // The dialog may already be deleted at this point, so the pointer is only looked into while
    // the list of windows still contains it.
    QTRY_VERIFY(QApplication::topLevelWidgets().count(dialog) == 0 || !dialog->isVisible());
    // QFileDialog saves its state when it is destroyed. A deletion still pending is carried out
    // now, so that whatever it writes exists before the folders are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const QDir folder(qEnvironmentVariable(variable));
        QVERIFY(folder.exists());
        // Hidden entries are included, because settings often land in names that start with a dot.
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
}

void TestViewerFrame::runThroughEveryScreenLeavesNothingBehind()
{
    QTemporaryDir files;
    const QString csv = writeFile(files, QStringLiteral("people.csv"), "name,age\nAnn,31\n");
    const QString text = writeFile(files, QStringLiteral("notes.md"), "# Notes\n\nA *short* note.\n");
    const QString pdf = files.filePath(QStringLiteral("two.pdf"));
    QVERIFY(pdf_fixture::writePages(pdf, 2));
    const QString picture = files.filePath(QStringLiteral("dot.png"));
    QImage dot(3, 2, QImage::Format_RGB32);
    dot.fill(Qt::red);
    QVERIFY(dot.save(picture));

    auto app = makeApp();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    // Nothing that the web view's graphics would cache survives the run either (the offscreen
    // platform draws without them, so the switch itself is checked).
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DisableShaderDiskCache));
    QCOMPARE(qgetenv("MESA_SHADER_CACHE_DISABLE"), QByteArray("true"));
    auto *home = qobject_cast<HomeScreen *>(app->stack()->top());
    // Every drawer entry, the privacy page with its web view included, and back.
    for (int entry = 0; entry < 4; ++entry) {
        // The drawer is still open after each return from a screen, so the loop closes it at its
        // end and can open it afresh from the menu button here.
        home->menuButton()->click();
        QTRY_VERIFY(home->drawer()->isOpen());
        home->drawerItems()[size_t(entry)]->click();
        QTRY_VERIFY(app->stack()->depth() == 2);
        // The cast is null for the other three entries. Only this page loads in a web engine, so
        // it gets up to 30 seconds instead of the usual wait.
        if (auto *policy = qobject_cast<PrivacyPolicyScreen *>(app->stack()->top())) {
            QTRY_VERIFY(policy->isInitialized());
            QTRY_VERIFY_WITH_TIMEOUT(!policy->isLoading(), 30000);
        }
        QCoreApplication::processEvents();
        app->stack()->pop();
        QTRY_VERIFY(home->drawer()->isOpen());
        home->drawer()->close();
    }
    // Every viewer, empty and then with a file of its kind where one is at hand.
    const std::pair<core::DocumentKind, QString> viewers[] = {
        {core::DocumentKind::Image, picture}, {core::DocumentKind::Video, {}}, {core::DocumentKind::Pdf, pdf},
        {core::DocumentKind::Excel, {}},      {core::DocumentKind::Csv, csv},  {core::DocumentKind::Text, text},
        {core::DocumentKind::Audio, {}}};
    // An empty path means that the viewer is only opened and closed again, as for video, Excel and
    // audio here.
    for (const auto &[kind, file] : viewers) {
        QVERIFY(shell::ViewerCatalog::push(kind));
        QCoreApplication::processEvents();
        if (!file.isEmpty())
            app->stack()->top()->openFile(file);
        QTest::qWait(200); // let the viewer read and draw what it was given
        app->stack()->pop();
    }
    // The window goes first, along with its deferred deletions, so that anything written on
    // closing is caught too.
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // These folders serve the whole run, so a file left by a test declared earlier also fails
    // here. The message names the folder and what it holds.
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"}) {
        const QDir folder(qEnvironmentVariable(variable));
        QVERIFY(folder.exists());
        QVERIFY2(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty(),
                 qPrintable(QStringLiteral("%1 holds %2").arg(QLatin1String(variable),
                     folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' '))));
    }
}

void TestViewerFrame::ctrlOOpensTheDialog()
{
    FakeFileDialog dialog;
    auto app = makeApp();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    StandInViewer *viewer = pushStandIn(*app);
    dialog.queue(FakeFileDialog::chosen(QStringLiteral("/data/keys.pdf")));
    // The key goes to the window and not to the viewer, so this covers the whole way from the
    // shortcut to the screen on top.
    QTest::keyClick(app.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(dialog.requests.size(), size_t(1));
    QCOMPARE(viewer->frame()->currentFile(), QStringLiteral("/data/keys.pdf"));
}

namespace {
// Empty files are enough: the neighbours go by name only.
void touch(const QTemporaryDir &dir, const QStringList &names)
{
    for (const QString &name : names)
        writeFile(dir, name, {});
}
} // namespace

void TestViewerFrame::neighboursOfTheShownFile_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("previous"); // empty: the button is shown disabled, or there are none
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("buttons");
    // By number the order is Img1, img2, img10. A plain text order would put img10 before img2.
    QTest::newRow("numbers by value, case ignored")
        << QStringList{"img10.pdf", "img2.pdf", "Img1.pdf"} << "img2.pdf" << "Img1.pdf" << "img10.pdf" << true;
    // The whole extension has to match: c.PDF counts, while d.pdfx and the bare name e do not. The
    // previous button is then visible but disabled, since a next file exists.
    QTest::newRow("only the viewer's extensions, in any case")
        << QStringList{"a.pdf", "b.txt", "c.PDF", "d.pdfx", "e"} << "a.pdf" << "" << "c.PDF" << true;
    QTest::newRow("last file does not wrap") << QStringList{"a.pdf", "b.pdf"} << "b.pdf" << "a.pdf" << "" << true;
    // The hidden .a.pdf would sort first, so counting it would give b.pdf a previous file.
    QTest::newRow("hidden files are left out") << QStringList{".a.pdf", "b.pdf", "c.pdf"} << "b.pdf" << "" << "c.pdf" << true;
    // Without a neighbour on either side both buttons disappear, instead of standing there
    // disabled.
    QTest::newRow("alone of its kind: no buttons") << QStringList{"only.pdf", "notes.txt"} << "only.pdf" << "" << "" << false;
}

void TestViewerFrame::neighboursOfTheShownFile()
{
    QFETCH(QStringList, files);
    QFETCH(QString, shown);
    QFETCH(QString, previous);
    QFETCH(QString, next);
    QFETCH(bool, buttons);
    QTemporaryDir dir;
    touch(dir, files);
    FakeFileDialog dialog;
    auto app = makeApp();
    StandInViewer *viewer = pushStandIn(*app);
    shell::ViewerFrame *frame = viewer->frame();
    // Before a file is chosen there is no folder to step through, so both buttons start hidden and
    // disabled.
    QVERIFY(frame->previousButton()->isHidden() && frame->nextButton()->isHidden());
    QVERIFY(!frame->previousButton()->isEnabled() && !frame->nextButton()->isEnabled());
    dialog.queue(FakeFileDialog::chosen(dir.filePath(shown)));
    viewer->chooseFile();
    // The folder is read in the background; the neighbours can be compared only once the listing
    // says it has been read.
    QTRY_COMPARE(viewer->neighbours()->listing(), shell::FolderNeighbours::Listing::Read);
    // An empty name stands for no neighbour and has to stay empty, as joining it to the folder
    // would give the path of the folder itself.
    const auto inDir = [&dir](const QString &name) { return name.isEmpty() ? name : dir.filePath(name); };
    QCOMPARE(viewer->neighbours()->previous(), inDir(previous));
    QCOMPARE(viewer->neighbours()->next(), inDir(next));
    QCOMPARE(frame->previousButton()->isVisible(), buttons);
    QCOMPARE(frame->nextButton()->isVisible(), buttons);
    QCOMPARE(frame->previousButton()->isEnabled(), !previous.isEmpty());
    QCOMPARE(frame->nextButton()->isEnabled(), !next.isEmpty());
    QCOMPARE(frame->previousButton()->accessibleName(), QStringLiteral("Previous file"));
    QCOMPARE(frame->nextButton()->accessibleName(), QStringLiteral("Next file"));
}

void TestViewerFrame::stepsGoThroughThePickWithoutTheDialog()
{
    QTemporaryDir dir;
    touch(dir, {"a.pdf", "b.pdf", "c.pdf"});
    FakeFileDialog dialog;
    auto app = makeApp();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    StandInViewer *viewer = pushStandIn(*app);
    dialog.queue(FakeFileDialog::chosen(dir.filePath("b.pdf")));
    viewer->chooseFile();
    QTRY_VERIFY(viewer->frame()->nextButton()->isVisible());
    // From here the shown file goes from b to c, stays at c when stepping past the end, and then
    // goes back to b and a.
    viewer->frame()->nextButton()->click();
    QCOMPARE(viewer->frame()->currentFile(), dir.filePath("c.pdf"));
    QTRY_VERIFY(!viewer->frame()->nextButton()->isEnabled());
    QTest::keyClick(app.get(), Qt::Key_PageDown, Qt::ControlModifier); // the last file: nothing happens
    QCOMPARE(viewer->frame()->currentFile(), dir.filePath("c.pdf"));
    QTest::keyClick(app.get(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(viewer->frame()->currentFile(), dir.filePath("b.pdf"));
    QTest::keyClick(app.get(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(viewer->frame()->currentFile(), dir.filePath("a.pdf"));
    QCOMPARE(dialog.requests.size(), size_t(1)); // only the first pick asked the dialog
    // A later choice opens the dialog again: the step's answer was used up.
    dialog.queue(FakeFileDialog::cancelled());
    viewer->chooseFile();
    QCOMPARE(dialog.requests.size(), size_t(2));
    QCOMPARE(viewer->frame()->currentFile(), dir.filePath("a.pdf"));
}

void TestViewerFrame::folderChangesAreFollowed()
{
    QTemporaryDir dir;
    touch(dir, {"a.pdf", "b.pdf", "c.pdf"});
    FakeFileDialog dialog;
    auto app = makeApp();
    StandInViewer *viewer = pushStandIn(*app);
    dialog.queue(FakeFileDialog::chosen(dir.filePath("b.pdf")));
    viewer->chooseFile();
    shell::FolderNeighbours *neighbours = viewer->neighbours();
    // The folder has to be read once before it is changed, or the first reading could already
    // contain the change and nothing would be followed.
    QTRY_COMPARE(neighbours->next(), dir.filePath("c.pdf"));
    // The shown file removed: it keeps its place between the same two.
    QVERIFY(QFile::remove(dir.filePath("b.pdf")));
    // The shown b.pdf is gone, yet its name still marks the position: b2.pdf sorts between it and
    // c.pdf and so becomes the next file, while a.pdf stays the previous one.
    touch(dir, {"b2.pdf"});
    QTRY_COMPARE(neighbours->next(), dir.filePath("b2.pdf"));
    QCOMPARE(neighbours->previous(), dir.filePath("a.pdf"));
    QVERIFY(QFile::remove(dir.filePath("a.pdf")));
    QTRY_VERIFY(!viewer->frame()->previousButton()->isEnabled());
    QVERIFY(QFile::remove(dir.filePath("b2.pdf")));
    QVERIFY(QFile::remove(dir.filePath("c.pdf")));
    // With the last neighbour gone the buttons are hidden again. A click made from code on the
    // hidden button must leave the shown file alone, even though that file no longer exists.
    QTRY_VERIFY(viewer->frame()->nextButton()->isHidden());
    viewer->frame()->nextButton()->click();
    QCOMPARE(viewer->frame()->currentFile(), dir.filePath("b.pdf"));
}

void TestViewerFrame::largeFolderIsReadOffTheInterfaceThread()
{
    // Enough files that reading them within follow() would show in the time limit below.
    constexpr int kFiles = 100000;
    QTemporaryDir dir;
    for (int i = 0; i < kFiles; ++i) {
        QFile file(dir.filePath(QStringLiteral("page%1.pdf").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    shell::FolderNeighbours neighbours({QStringLiteral("pdf")});
    QElapsedTimer clock;
    clock.start();
    neighbours.follow(dir.filePath(QStringLiteral("page500.pdf")));
    QVERIFY2(clock.elapsed() < 100, "follow waited for the folder");
    // follow() only starts the reading. The result is taken in while the wait below runs the event
    // loop.
    QCOMPARE(neighbours.listing(), shell::FolderNeighbours::Listing::Reading);
    QTRY_COMPARE_WITH_TIMEOUT(neighbours.listing(), shell::FolderNeighbours::Listing::Read, 60000);
    // Neighbours go by number here as well: in text order page500 would be followed by page5000.
    QCOMPARE(neighbours.previous(), dir.filePath(QStringLiteral("page499.pdf")));
    QCOMPARE(neighbours.next(), dir.filePath(QStringLiteral("page501.pdf")));
    // Within the folder read, the next file is placed at once.
    clock.restart();
    neighbours.follow(dir.filePath(QStringLiteral("page99999.pdf")));
    // No wait comes before the checks below, so the listing already in memory must have been used.
    // page99999 is the last of the files, which leaves no next one.
    QVERIFY(clock.elapsed() < 100);
    QCOMPARE(neighbours.previous(), dir.filePath(QStringLiteral("page99998.pdf")));
    QVERIFY(neighbours.next().isEmpty());
}

void TestViewerFrame::stepKeysReachEveryViewer_data()
{
    QTest::addColumn<core::DocumentKind>("kind");
    QTest::addColumn<QString>("extension");
    QTest::newRow("PDF, with the page view taking keys") << core::DocumentKind::Pdf << "pdf";
    QTest::newRow("text") << core::DocumentKind::Text << "md";
    QTest::newRow("CSV, path kept by its controller") << core::DocumentKind::Csv << "csv";
    QTest::newRow("Excel, emptied before each pick") << core::DocumentKind::Excel << "xlsx";
}

void TestViewerFrame::stepKeysReachEveryViewer()
{
    QFETCH(core::DocumentKind, kind);
    QFETCH(QString, extension);
    QTemporaryDir dir;
    QStringList paths;
    for (const QString &stem : {QStringLiteral("a"), QStringLiteral("b")}) {
        const QString name = stem + QLatin1Char('.') + extension;
        if (kind == core::DocumentKind::Pdf) {
            QVERIFY(pdf_fixture::writePages(dir.filePath(name), 1));
            paths << dir.filePath(name);
        } else if (kind == core::DocumentKind::Excel) {
            // A sheet with the single value 1 in A1 is enough for the workbook to open.
            paths << writeFile(dir, name, fixture::singleSheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
        } else {
            // The same two lines serve both as a table for the CSV viewer and as plain text for
            // the text viewer.
            paths << writeFile(dir, name, "x,y\n1,2\n");
        }
    }
    FakeFileDialog dialog;
    auto app = makeApp();
    // Being exposed is not enough here: a widget only has the keyboard focus in an active window,
    // and the key is sent to the focus widget.
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    QVERIFY(shell::ViewerCatalog::push(kind));
    auto *viewer = qobject_cast<shell::ViewerScreen *>(app->stack()->top());
    QVERIFY(viewer);
    dialog.queue(FakeFileDialog::chosen(paths[0]));
    viewer->chooseFile();
    QTRY_VERIFY(viewer->frame()->nextButton()->isEnabled());
    // The page view exists only after the document has been opened, so it is waited for. It then
    // takes the focus, which shows that the step keys still get through a widget with page keys of
    // its own.
    if (auto *pdf = qobject_cast<PdfViewerScreen *>(viewer)) {
        QTRY_VERIFY(pdf->preview() && pdf->preview()->pdfView());
        pdf->preview()->pdfView()->setFocus();
    }
    // A typed key arrives at the focus widget, so the test sends it there, and to the window if
    // nothing has the focus.
    QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : app.get();
    QTest::keyClick(keys, Qt::Key_PageDown, Qt::ControlModifier);
    // The name is asked of the screen and not of the frame, since not every viewer has to keep its
    // path in the same place. Loading may take a moment, hence the wait.
    QTRY_COMPARE(viewer->shownFileName(), QFileInfo(paths[1]).fileName());
    QTRY_VERIFY(viewer->frame()->previousButton()->isEnabled());
    QVERIFY(!viewer->frame()->nextButton()->isEnabled());
    QCOMPARE(dialog.requests.size(), size_t(1));
}

int main(int argc, char **argv)
{
    // Before Qt reads them: the folders where settings, recent files and caches would land.
    QTemporaryDir config, data, cache, home;
    // The temporary folders are declared before the application, so they are removed only after it
    // is gone and nothing can write into a deleted folder.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    qputenv("HOME", home.path().toLocal8Bit());
    // A value already set by whoever starts the test is kept.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1"); // the privacy page's engine, run as the administrator
    // This has to come before the application object, so that what it sets up is in place when Qt
    // starts.
    MyApp::prepareEnvironment(); // as main does
    QApplication app(argc, argv);
    TestViewerFrame test;
    // The exit code is 0 only if every test passed, which is what a test runner goes by.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_viewer_frame.moc"
