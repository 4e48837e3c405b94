#include "view/doc/doc_viewer/excel_viewer_controller.h"

#include "core/spreadsheet/spreadsheet_messages.h"
#include "shell/core_text.h"
#include "shell/navigator.h"
#include "shell/pick_procedure.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QStringList kExtensions{QStringLiteral("xlsx"), QStringLiteral("xls")};

// Runs on a worker: reads the file whole, then decodes its own copy of the bytes.
core::WorkbookResult readAndDecode(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, {}, "Cannot open file: " + file.errorString().toStdString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{}, {}, "Cannot read file: " + file.errorString().toStdString()};
    return core::readWorkbook(std::string_view(bytes.constData(), size_t(bytes.size())));
}

} // namespace

ExcelViewerController1::ExcelViewerController1(QObject *parent)
    : Controller(parent), m_transformation(this), m_rows(std::make_shared<core::TextGrid>())
{
}

void ExcelViewerController1::pickAndReadExcel()
{
    cleanData();
    ++m_run; // a run still decoding is overtaken by this one
    setLoading(false);
    shell::PickProcedure::run(this, nullptr,
                              {.extensions = kExtensions,
                               .failure = shell::FailureReport::controllerError([this](const QString &e) { fail(e); })},
                              [this](const QString &path) { readExcel(path); });
}

void ExcelViewerController1::readExcel(const QString &path)
{
    const int run = ++m_run;
    setLoading(true);
    setFileName(QFileInfo(path).fileName());
    auto *watcher = new QFutureWatcher<core::WorkbookResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run] {
        watcher->deleteLater();
        if (run != m_run)
            return;
        auto workbook = std::make_shared<const core::WorkbookResult>(watcher->future().takeResult());
        if (!workbook->ok()) {
            if (!workbook->cause.empty())
                shell::PickProcedure::diagnostic(QStringLiteral("Excel file not opened: "), QString::fromStdString(workbook->cause));
            fail(QString::fromStdString(workbook->error));
            return;
        }
        apply(workbook);
    });
    watcher->setFuture(QtConcurrent::run(readAndDecode, path));
}

void ExcelViewerController1::apply(const Workbook &workbook)
{
    m_workbook = workbook;
    if (workbook->sheetNames.empty()) {
        fail(shell::fromCore(core::kExcelNoSheets));
        return;
    }
    QStringList names;
    for (const std::string &name : workbook->sheetNames)
        names << QString::fromStdString(name);
    setSheetNames(names);
    setSelectedSheet(names.front());
    loadSheet(workbook, names.front());
    setLoading(false);
}

void ExcelViewerController1::loadSheet(const Workbook &workbook, const QString &sheetName)
{
    setSheetLoading(true);
    // Only the first sheet is decoded; it is the only one ever shown.
    if (workbook && !workbook->sheetNames.empty() && QString::fromStdString(workbook->sheetNames.front()) == sheetName)
        setRows(Rows(workbook, &workbook->firstSheet));
    setSheetLoading(false);
}

void ExcelViewerController1::cleanData()
{
    setSheetNames({});
    setRows(std::make_shared<core::TextGrid>());
    setSelectedSheet(QString());
    setFileName(QString());
}

void ExcelViewerController1::fail(const QString &error)
{
    setLoading(false);
    shell::Navigator::showError(shell::fromCore(core::kExcelFailurePrefix) +
                                error);
}

void ExcelViewerController1::setSheetNames(const QStringList &names)
{
    if (names == m_sheetNames)
        return;
    m_sheetNames = names;
    emit sheetNamesChanged();
}

void ExcelViewerController1::setSelectedSheet(const QString &name)
{
    if (name == m_selectedSheet)
        return;
    m_selectedSheet = name;
    emit selectedSheetChanged();
}

void ExcelViewerController1::setRows(Rows rows)
{
    if (rows == m_rows || (rows->empty() && m_rows->empty()))
        return;
    m_rows = std::move(rows);
    emit rowsChanged();
}

void ExcelViewerController1::setFileName(const QString &name)
{
    if (name == m_fileName)
        return;
    m_fileName = name;
    emit fileNameChanged();
}

void ExcelViewerController1::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void ExcelViewerController1::setSheetLoading(bool loading)
{
    if (loading == m_isSheetLoading)
        return;
    m_isSheetLoading = loading;
    emit isSheetLoadingChanged();
}
