#pragma once
// State and logic of the CSV viewer: choosing a file, reading and parsing it off the
// interface thread, the heading texts and rows, the error text, and the table's zoom.
#include "core/spreadsheet/csv_table.h"
#include "shell/controller.h"
#include "view/doc/table/table_transformation.h"

#include <QStringList>
#include <memory>

class CsvViewerController : public shell::Controller
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileNameChanged)
    Q_PROPERTY(QStringList headers READ headers NOTIFY headersChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY rowsChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY hasErrorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    using Table = std::shared_ptr<const core::CsvTable>;

    explicit CsvViewerController(QObject *parent = nullptr);

    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] QString fileName() const { return m_fileName; }
    // The absolute path behind fileName, set just before it.
    [[nodiscard]] QString filePath() const { return m_filePath; }
    [[nodiscard]] QStringList headers() const { return m_headers; }
    // The parsed file; its row 0 is the heading row, rows() are the others.
    [[nodiscard]] const Table &table() const { return m_table; }
    [[nodiscard]] int rowCount() const { return m_table->rowCount() > 0 ? int(m_table->rowCount() - 1) : 0; }
    // Data row `row` (0-based, after the headings), as parsed.
    [[nodiscard]] std::vector<core::CsvValue> row(int row) const;
    [[nodiscard]] bool hasError() const { return m_hasError; }
    [[nodiscard]] QString errorMessage() const { return m_errorMessage; }
    [[nodiscard]] TableTransformation *transformation() { return &m_transformation; }

    void pickAndConvertToJson();
    // The name of the chosen file, shown as soon as it is chosen.
    void setFileName(const QString &name);
    // The chosen file's path, and its name as above.
    void setFilePath(const QString &path);
    void processCsvFile(const QString &path);
    void setError(const QString &message);
    void resetState();

    void zoomIn() { m_transformation.zoomIn(); }
    void zoomOut() { m_transformation.zoomOut(); }
    void resetZoom() { m_transformation.resetZoom(); }

signals:
    void isLoadingChanged();
    void fileNameChanged();
    void headersChanged();
    void rowsChanged();
    void hasErrorChanged();
    void errorMessageChanged();

private:
    void apply(const Table &table);
    void setTable(Table table);
    void setLoading(bool loading);

    bool m_isLoading = false;
    QString m_fileName;
    QString m_filePath;
    QStringList m_headers;
    Table m_table;
    bool m_hasError = false;
    QString m_errorMessage;
    TableTransformation m_transformation;
    int m_run = 0; // the newest file; older runs' results are dropped
};
