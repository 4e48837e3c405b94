/*
 * Opens a workbook, shows one sheet and decodes the others when they are chosen. The file's bytes
 * are read once on a worker and kept, so a later sheet is decoded from memory by another worker
 * without the file. Results return to the interface thread, where m_run marks the newest file and
 * m_sheetRun the newest sheet choice; a result whose numbers are out of date is dropped. A failing
 * workbook is reported through fail, a failing sheet through the sheet error, with the workbook
 * left open.
 */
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

struct Decoded
{
    core::WorkbookResult workbook;
    QStringList sheetNames; // made here, as a workbook may have very many
    QByteArray bytes;       // kept to decode the other sheets later
};

core::WorkbookResult failure(std::string error)
{
    core::WorkbookResult result;
    result.error = std::move(error);
    return result;
}

// Runs on a worker: reads the file whole, then decodes its own copy of the bytes.
Decoded readAndDecode(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {failure("Cannot open file: " + file.errorString().toStdString()), {}, {}};
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got even when reading broke off, so only the error state tells a
    // partial file from a complete one.
    if (file.error() != QFileDevice::NoError)
        return {failure("Cannot read file: " + file.errorString().toStdString()), {}, {}};
    // The view borrows the bytes, which are therefore moved into the result only after decoding
    // and after the names are copied out.
    core::WorkbookResult workbook = core::readWorkbook(std::string_view(bytes.constData(), size_t(bytes.size())));
    QStringList names;
    names.reserve(qsizetype(workbook.sheetNames.size()));
    for (const std::string &name : workbook.sheetNames)
        names << QString::fromStdString(name);
    return {std::move(workbook), std::move(names), std::move(bytes)};
}

} // namespace

// The rows start as an empty grid, not null, because setRows dereferences the old rows.
ExcelViewerController1::ExcelViewerController1(QObject *parent)
    : Controller(parent), m_transformation(this), m_rows(std::make_shared<core::TextGrid>())
{
}

// The old workbook is cleared before the picker runs, so ending it without a choice leaves the
// viewer empty.
void ExcelViewerController1::pickAndReadExcel()
{
    cleanData();
    ++m_run; // a run still decoding is overtaken by this one
    // The overtaken run returns early and never clears the flag itself, so it is cleared here.
    setLoading(false);
    shell::PickProcedure::run(this, nullptr,
                              {.extensions = kExtensions,
                               .failure = shell::FailureReport::controllerError([this](const QString &e) { fail(e); })},
                              [this](const QString &path) { readExcel(path); });
}

void ExcelViewerController1::readExcel(const QString &path)
{
    // The new number also cancels sheets still decoding from the previous file, since their
    // callback compares m_run too.
    const int run = ++m_run;
    setLoading(true);
    m_filePath = QFileInfo(path).absoluteFilePath();
    setFileName(QFileInfo(path).fileName());
    auto *watcher = new QFutureWatcher<Decoded>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run] {
        watcher->deleteLater();
        if (run != m_run)
            return;
        // The result is moved out of the future instead of copied, so it can be taken only once.
        Decoded decoded = watcher->future().takeResult();
        auto workbook = std::make_shared<const core::WorkbookResult>(std::move(decoded.workbook));
        // A failure may carry two texts: the cause goes to the diagnostics, the error to the user.
        if (!workbook->ok()) {
            if (!workbook->cause.empty())
                shell::PickProcedure::diagnostic(QStringLiteral("Excel file not opened: "), QString::fromStdString(workbook->cause));
            fail(QString::fromStdString(workbook->error));
            return;
        }
        // Stored together with the names applied next, because selectSheetAt uses a position in
        // the names as the sheet index within these bytes.
        m_bytes = std::move(decoded.bytes);
        apply(workbook, decoded.sheetNames);
    });
    watcher->setFuture(QtConcurrent::run(readAndDecode, path));
}

void ExcelViewerController1::apply(const Workbook &workbook, const QStringList &names)
{
    m_workbook = workbook;
    if (names.isEmpty()) {
        fail(shell::fromCore(core::kExcelNoSheets));
        return;
    }
    setSheetError(QString());
    // The names have to come before the selection, which looks up its name in them by index.
    setSheetNames(names);
    setSelectedSheet(0);
    loadSheet(workbook, names.front());
    setLoading(false);
}

// Shows the sheet that came decoded with the workbook, if it is the one asked for; otherwise the
// rows stay unchanged. The row pointer shares ownership of the whole workbook, so the cells live
// as long as they are shown.
void ExcelViewerController1::loadSheet(const Workbook &workbook, const QString &sheetName)
{
    setSheetLoading(true);
    // A decoded workbook holds one sheet's texts; the others are decoded by selectSheet.
    if (workbook && workbook->sheetIndex < workbook->sheetNames.size() &&
        QString::fromStdString(workbook->sheetNames[workbook->sheetIndex]) == sheetName)
        setRows(Rows(workbook, &workbook->sheet));
    setSheetLoading(false);
}

// An unknown name gives -1, which selectSheetAt ignores. With equal names the first one is chosen.
void ExcelViewerController1::selectSheet(const QString &sheetName) { selectSheetAt(int(m_sheetNames.indexOf(sheetName))); }

void ExcelViewerController1::selectSheetAt(int index)
{
    // The selected index alone proves nothing, as it is set before decoding starts. A sheet that
    // failed can be chosen again to retry. Only the last decoded sheet is kept: going from sheet 0
    // to 2 and back decodes sheet 0 anew.
    const bool shown = index == m_selectedIndex && !m_isSheetLoading && m_sheetError.isEmpty() && m_workbook &&
                       m_workbook->sheetIndex == std::size_t(index);
    if (index < 0 || index >= m_sheetNames.size() || shown)
        return;
    const int run = m_run;
    // If sheet 1 and then sheet 2 are chosen quickly, the first callback finds m_sheetRun one
    // higher than its own number and returns, leaving the loading flag to the second.
    const int sheetRun = ++m_sheetRun;
    setSelectedSheet(index);
    setSheetError(QString());
    setSheetLoading(true);
    auto *watcher = new QFutureWatcher<core::WorkbookResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run, sheetRun] {
        watcher->deleteLater();
        if (run != m_run || sheetRun != m_sheetRun)
            return;
        auto workbook = std::make_shared<const core::WorkbookResult>(watcher->future().takeResult());
        if (!workbook->ok()) {
            // The workbook stays open, so the failure is this sheet's, told in the body.
            if (!workbook->cause.empty())
                shell::PickProcedure::diagnostic(QStringLiteral("Excel sheet not opened: "), QString::fromStdString(workbook->cause));
            // Emptied so that the previous sheet's cells do not stand under the name of the failed
            // one.
            setRows(std::make_shared<core::TextGrid>());
            setSheetError(shell::fromCore(core::kExcelSheetFailurePrefix) + m_selectedSheet + QStringLiteral(": ") +
                          QString::fromStdString(workbook->error));
            setSheetLoading(false);
            return;
        }
        // The new result replaces the old workbook, so its sheetIndex again tells which sheet is
        // decoded.
        m_workbook = workbook;
        setRows(Rows(workbook, &workbook->sheet));
        setSheetLoading(false);
    });
    // The worker captures its own QByteArray, which shares the buffer without copying it.
    // cleanData may therefore clear m_bytes while a sheet is still decoding.
    watcher->setFuture(QtConcurrent::run([bytes = m_bytes, index = std::size_t(index)] {
        return core::readWorkbookSheet(std::string_view(bytes.constData(), size_t(bytes.size())), index);
    }));
}

void ExcelViewerController1::cleanData()
{
    ++m_sheetRun; // a sheet still decoding belongs to the workbook going away
    setSheetLoading(false);
    m_bytes.clear(); // with the names gone, no other sheet can be chosen
    setSheetNames({});
    setRows(std::make_shared<core::TextGrid>());
    // An index of -1 means no selection, and looking it up gives an empty name.
    setSelectedSheet(-1);
    setSheetError(QString());
    m_filePath.clear();
    setFileName(QString());
}

// For failures of the whole workbook only; the error is shown at once and not stored.
void ExcelViewerController1::fail(const QString &error)
{
    setLoading(false);
    shell::Navigator::showError(shell::fromCore(core::kExcelFailurePrefix) +
                                error);
}

// Two equal lists built separately count as different, which costs at most one needless signal.
void ExcelViewerController1::setSheetNames(const QStringList &names)
{
    // Told apart by size and sharing, not by comparing every name: a workbook may have very many.
    if (names.size() == m_sheetNames.size() && (names.isEmpty() || names.constData() == m_sheetNames.constData()))
        return;
    m_sheetNames = names;
    emit sheetNamesChanged();
}

void ExcelViewerController1::setSelectedSheet(int index)
{
    const QString name = m_sheetNames.value(index);
    // Both parts are compared: a new workbook may again select index 0, but under another name.
    if (index == m_selectedIndex && name == m_selectedSheet)
        return;
    m_selectedIndex = index;
    m_selectedSheet = name;
    emit selectedSheetChanged();
}

void ExcelViewerController1::setSheetError(const QString &error)
{
    if (error == m_sheetError)
        return;
    m_sheetError = error;
    emit sheetErrorChanged();
}

void ExcelViewerController1::setRows(Rows rows)
{
    // Grids are compared by pointer, not by cells, so a sheet decoded again signals even if its
    // texts are the same. Two empty grids count as equal.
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

// Kept apart from the loading flag of the whole file, so a change of sheet does not look like
// opening a workbook.
void ExcelViewerController1::setSheetLoading(bool loading)
{
    if (loading == m_isSheetLoading)
        return;
    m_isSheetLoading = loading;
    emit isSheetLoadingChanged();
}
