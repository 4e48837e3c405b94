// The viewer frame and the pick-a-file procedure.
#include "app_fixture.h"

#include "kit/icon_button.h"
#include "kit/scaling.h"
#include "kit/soft_label_button.h"
#include "kit/soft_surface.h"
#include "kit/styled_label.h"
#include "shell/plain_message_bar.h"
#include "view/home/home_screen.h"

#include <QComboBox>
#include <QFileDialog>
#include <QTemporaryDir>

class TestViewerFrame : public QObject
{
    Q_OBJECT
private slots:
    void frameShowsEmptyTextThenFileName();
    void titleFollowsTheWindowWidth_data();
    void titleFollowsTheWindowWidth();
    void longFileNameIsElided();
    void variantsDifferOnlyWhereTheyShould();
    void pickPassesTheFilterAndKeepsTheFileOnCancel();
    void wrongTypeShowsTheBarAndKeepsTheFile();
    void dialogFailureIsReportedTheViewersWay_data();
    void dialogFailureIsReportedTheViewersWay();
    void resultAfterTheScreenClosedIsDropped();
    void qtDialogShowsTheExactFilterLabel();
    void realDialogLeavesNoSettingsBehind();
    void ctrlOOpensTheDialog();

private:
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
    frame->setCurrentFile(QStringLiteral(R"(C:\Docs\Report.PDF)"));
    QCOMPARE(frame->fileNameLineText(), QStringLiteral("Report.PDF"));
    frame->setCurrentFile(QStringLiteral("/home/ann/notes/Report.pdf"));
    QCOMPARE(frame->fileNameLineText(), QStringLiteral("Report.pdf"));
}

void TestViewerFrame::titleFollowsTheWindowWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("titlePixels");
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
    QTRY_COMPARE(kit::Scaling::instance().windowWidth(), double(width));
    const QFont font = viewer->frame()->titleLabel()->font();
    const double pixels = font.pointSizeF() * kit::logicalDpi() / 72.0;
    QVERIFY2(qAbs(pixels - titlePixels) < 0.01, qPrintable(QString::number(pixels)));
    QCOMPARE(font.families().value(0), QStringLiteral("Caveat Brush"));
}

void TestViewerFrame::longFileNameIsElided()
{
    auto app = makeApp(600, 500);
    StandInViewer *viewer = pushStandIn(*app);
    const QString longName = QString(300, QLatin1Char('x')) + QStringLiteral(".pdf");
    viewer->frame()->setCurrentFile(QStringLiteral("/tmp/") + longName);
    QCoreApplication::processEvents();
    kit::StyledLabel *line = viewer->frame()->fileNameLabel();
    QCOMPARE(line->fullText(), longName);
    QVERIFY(line->text().endsWith(QChar(0x2026)));
    QVERIFY(line->width() < 600);
    QVERIFY(!line->wordWrap());
}

void TestViewerFrame::variantsDifferOnlyWhereTheyShould()
{
    using namespace shell;
    QCOMPARE(frames::pdf().back, BackAction::PopIfPossible);
    QCOMPARE(frames::text().back, BackAction::Pop);
    QCOMPARE(frames::audio().back, BackAction::StateBack);
    QCOMPARE(frames::video().back, BackAction::Pop);
    QVERIFY(frames::pdf().extensionTest && frames::image().extensionTest);
    QVERIFY(!frames::excel().extensionTest && !frames::csv().extensionTest && !frames::text().extensionTest);
    QCOMPARE(frames::text().chooseGap, ChooseGap::WhileFileShown);
    QVERIFY(!frames::text().titleColor.has_value());
    QVERIFY(!frames::excel().finalGap && !frames::csv().finalGap);
    QVERIFY(!frames::audio().gapAfterBack && frames::audio().chooseGap == ChooseGap::Never);
    QCOMPARE(frames::audio().headerColor, QColor::fromRgba(0xFFF4F6F8));
    QCOMPARE(frames::audio().headerMargins, QMargins(12, 16, 12, 16));
    QCOMPARE(frames::excel().title, QStringLiteral("Excel View"));
    QCOMPARE(frames::excel().emptyText, QStringLiteral("No Excel file selected"));
    QCOMPARE(frames::csv().chooseLabel, QStringLiteral("Choose Csv"));
}

void TestViewerFrame::pickPassesTheFilterAndKeepsTheFileOnCancel()
{
    FakeFileDialog dialog;
    auto app = makeApp();
    StandInViewer *viewer = pushStandIn(*app);
    dialog.queue(FakeFileDialog::chosen(QStringLiteral("/data/first.pdf")));
    viewer->chooseFile();
    QCOMPARE(dialog.requests.size(), size_t(1));
    QCOMPARE(dialog.requests[0].extensions, QStringList{QStringLiteral("pdf")});
    QCOMPARE(viewer->frame()->currentFile(), QStringLiteral("/data/first.pdf"));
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
    dialog.queue(FakeFileDialog::chosen(QStringLiteral(R"(C:\Docs\Report.PDF)")));
    viewer->chooseFile();
    QCOMPARE(viewer->frame()->fileNameLineText(), QStringLiteral("Report.PDF"));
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
    shell::FailureReport report{shell::FailureReport::Kind(kind), QStringLiteral("Prefix: "),
                                [&](const QString &text) { kept = text; }, {}, {}};
    if (report.kind == shell::FailureReport::Kind::DiagnosticLine)
        QTest::ignoreMessage(QtDebugMsg, "Prefix: no dialog");
    bool chosen = false;
    dialog.queue(FakeFileDialog::failed(QStringLiteral("no dialog")));
    shell::PickProcedure::run(viewer, viewer, {.extensions = {QStringLiteral("csv")}, .failure = report},
                              [&](const QString &) { chosen = true; });
    QVERIFY(!chosen);
    switch (report.kind) {
    case shell::FailureReport::Kind::DiagnosticLine:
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
    dialog.holdAnswers = true;
    auto app = makeApp();
    StandInViewer *viewer = pushStandIn(*app);
    viewer->chooseFile();
    app->stack()->pop(); // the user left while the dialog was open
    dialog.queue(FakeFileDialog::chosen(QStringLiteral("/data/late.pdf")));
    dialog.answerNext(); // must not touch the deleted screen
    QCOMPARE(app->stack()->depth(), 1);
    // Two dialogs from one screen are handled in the order they close.
    viewer = pushStandIn(*app);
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
    const QStringList patterns{QStringLiteral("*.[xX][lL][sS][xX]"), QStringLiteral("*.[xX][lL][sS]")};
    QVERIFY(shell::FileDialogService::qtNameFilter(excel).endsWith(QStringLiteral("(") + patterns.join(' ') + ")"));
    QStringList listed = QDir(dir.path()).entryList(patterns, QDir::Files);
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
    viewer->chooseFile();
    QFileDialog *dialog = nullptr;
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
    static_cast<QDialog *>(dialog)->accept();
    QTRY_COMPARE(viewer->frame()->currentFile(), picked.fileName());
    QTRY_VERIFY(QApplication::topLevelWidgets().count(dialog) == 0 || !dialog->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const QDir folder(qEnvironmentVariable(variable));
        QVERIFY(folder.exists());
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
}

void TestViewerFrame::ctrlOOpensTheDialog()
{
    FakeFileDialog dialog;
    auto app = makeApp();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    StandInViewer *viewer = pushStandIn(*app);
    dialog.queue(FakeFileDialog::chosen(QStringLiteral("/data/keys.pdf")));
    QTest::keyClick(app.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(dialog.requests.size(), size_t(1));
    QCOMPARE(viewer->frame()->currentFile(), QStringLiteral("/data/keys.pdf"));
}

int main(int argc, char **argv)
{
    // Before Qt reads them: the folders where settings and recent files would land.
    QTemporaryDir config, data;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    TestViewerFrame test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_viewer_frame.moc"
