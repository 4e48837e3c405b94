/*
 * Loads a CSV file for the viewer and publishes it as a table, heading texts and an error state. A
 * chosen path goes to processCsvFile, which clears the old state and parses on a worker; the
 * result returns to the interface thread and ends in apply or setError. The members are touched on
 * the interface thread only, and a run number decides whether a returning result still counts. The
 * setters signal after storing.
 */
#include "view/doc/doc_viewer/csv_viewer_controller.h"

#include "core/spreadsheet/csv_reader.h"
#include "core/spreadsheet/spreadsheet_messages.h"
#include "shell/core_text.h"
#include "shell/pick_procedure.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr qint64 kBlockBytes = 1 << 20;

// Runs on a worker: reads the file block by block into the strict UTF-8 check and the parser.
core::CsvResult readAndParseFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {{}, std::string(core::kCsvFileMissing)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, std::string(core::kCsvProcessingPrefix) + file.errorString().toStdString()};
    core::CsvReader reader;
    // One buffer serves every read and needs no initial fill, since only the n bytes just read are
    // passed on. A file of 2.5 MiB comes as blocks of 1, 1 and 0.5 MiB, and then a read of 0 ends
    // the loop.
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(block.data(), kBlockBytes);
        if (n < 0)
            return {{}, std::string(core::kCsvProcessingPrefix) + file.errorString().toStdString()};
        if (n == 0)
            break;
        // A refusal by the reader ends the reading early; finish then supplies the result in this
        // case too.
        if (!reader.feed(std::string_view(block.constData(), size_t(n))))
            break;
    }
    return reader.finish();
}

// Results travel through a future, which copies; the table is moved once into shared storage.
std::shared_ptr<core::CsvResult> readAndParse(const QString &path)
{
    return std::make_shared<core::CsvResult>(readAndParseFile(path));
}

} // namespace

// The table starts empty, not null, because rowCount and setTable dereference it unchecked.
CsvViewerController::CsvViewerController(QObject *parent)
    : Controller(parent), m_table(std::make_shared<core::CsvTable>()), m_transformation(this)
{
}

std::vector<core::CsvValue> CsvViewerController::row(int row) const
{
    std::vector<core::CsvValue> values;
    const size_t index = size_t(row) + 1;
    // The check for a negative row is needed: -1 would wrap to index 0 and return the heading row.
    // With 3 table rows, rows 0 and 1 give indexes 1 and 2, while row 2 gives 3 and so an empty
    // result.
    if (row < 0 || index >= m_table->rowCount())
        return values;
    for (size_t field = 0; field < m_table->fieldCount(index); ++field)
        values.push_back(m_table->value(index, field));
    return values;
}

// No JSON is made here; the file ends up as a table. The name is set before the parsing starts, so
// it shows during loading.
void CsvViewerController::pickAndConvertToJson()
{
    shell::PickProcedure::run(this, nullptr,
                              {.extensions = {QStringLiteral("csv")},
                               .failure = shell::FailureReport::controllerError(
                                   [this](const QString &e) { setError(e); }, shell::fromCore(core::kCsvPickFailurePrefix))},
                              [this](const QString &path) {
                                  setFilePath(path);
                                  processCsvFile(path);
                              });
}

void CsvViewerController::processCsvFile(const QString &path)
{
    // If a second file is chosen while run 1 is parsing, m_run becomes 2 and the first result is
    // dropped. That callback also leaves the loading flag alone, as it now belongs to run 2.
    const int run = ++m_run;
    resetState();
    setLoading(true);
    auto *watcher = new QFutureWatcher<std::shared_ptr<core::CsvResult>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run] {
        watcher->deleteLater();
        if (run != m_run)
            return;
        const std::shared_ptr<core::CsvResult> result = watcher->result();
        if (!result->ok()) {
            setError(QString::fromStdString(result->errorMessage));
            return;
        }
        // This pointer addresses the table but shares ownership of the whole result, so the table
        // is neither copied nor freed too early.
        apply(Table(result, &result->table));
        setLoading(false);
    });
    // Set only after the connection is made, so that a quick finish cannot be missed.
    watcher->setFuture(QtConcurrent::run(readAndParse, path));
}

void CsvViewerController::apply(const Table &table)
{
    QStringList headers;
    for (const std::string &text : table->rowTextForms(0))
        headers << QString::fromStdString(text);
    // rowsChanged goes out before the headings are replaced, so a listener that reads headers at
    // that point still gets the previous ones.
    setTable(table);
    if (headers != m_headers) {
        m_headers = headers;
        emit headersChanged();
    }
}

void CsvViewerController::setError(const QString &message)
{
    if (!m_hasError) {
        m_hasError = true;
        emit hasErrorChanged();
    }
    if (message != m_errorMessage) {
        m_errorMessage = message;
        emit errorMessageChanged();
    }
    setLoading(false);
}

// The file name, path and loading flag are left as they are.
void CsvViewerController::resetState()
{
    setTable(std::make_shared<core::CsvTable>());
    if (!m_headers.isEmpty()) {
        m_headers.clear();
        emit headersChanged();
    }
    if (m_hasError) {
        m_hasError = false;
        emit hasErrorChanged();
    }
    if (!m_errorMessage.isEmpty()) {
        m_errorMessage.clear();
        emit errorMessageChanged();
    }
}

void CsvViewerController::setTable(Table table)
{
    // Replacing one empty table by another is no change and sends no signal.
    if (table->rowCount() == 0 && m_table->rowCount() == 0)
        return;
    m_table = std::move(table);
    emit rowsChanged();
}

void CsvViewerController::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void CsvViewerController::setFilePath(const QString &path)
{
    m_filePath = QFileInfo(path).absoluteFilePath();
    setFileName(QFileInfo(path).fileName());
}

void CsvViewerController::setFileName(const QString &name)
{
    if (name == m_fileName)
        return;
    m_fileName = name;
    emit fileNameChanged();
}
