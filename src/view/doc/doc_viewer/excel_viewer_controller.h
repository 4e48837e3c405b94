#pragma once
// State and logic of the Excel viewer: choosing a workbook, decoding it on a worker,
// the display texts of its first sheet or of another one chosen later, and the table's
// zoom. Interface thread only.
#include "core/spreadsheet/workbook_reader.h"
#include "shell/controller.h"
#include "view/doc/table/table_transformation.h"

#include <QByteArray>
#include <QStringList>
#include <memory>

namespace shell {
class Screen;
}

class ExcelViewerController1 : public shell::Controller
{
    Q_OBJECT
    Q_PROPERTY(QStringList sheetNames READ sheetNames NOTIFY sheetNamesChanged)
    Q_PROPERTY(QString selectedSheet READ selectedSheet NOTIFY selectedSheetChanged)
    Q_PROPERTY(int selectedSheetIndex READ selectedSheetIndex NOTIFY selectedSheetChanged)
    Q_PROPERTY(QString sheetError READ sheetError NOTIFY sheetErrorChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY rowsChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileNameChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSheetLoading READ isSheetLoading NOTIFY isSheetLoadingChanged)

public:
    using Workbook = std::shared_ptr<const core::WorkbookResult>;
    using Rows = std::shared_ptr<const core::TextGrid>;

    explicit ExcelViewerController1(QObject *parent = nullptr);

    [[nodiscard]] TableTransformation *transformation() { return &m_transformation; }
    [[nodiscard]] QStringList sheetNames() const { return m_sheetNames; }
    [[nodiscard]] QString selectedSheet() const { return m_selectedSheet; }
    // Of the shown sheet in sheetNames; -1 while none is.
    [[nodiscard]] int selectedSheetIndex() const { return m_selectedIndex; }
    // Why the chosen sheet could not be shown, when the workbook itself opened; else empty.
    [[nodiscard]] QString sheetError() const { return m_sheetError; }
    // Display texts of the shown sheet; row 0 holds the column headings. Never null.
    [[nodiscard]] const Rows &rows() const { return m_rows; }
    [[nodiscard]] int rowCount() const { return int(m_rows->rowCount()); }
    [[nodiscard]] QString fileName() const { return m_fileName; }
    // The absolute path behind fileName, set just before it; empty with it.
    [[nodiscard]] QString filePath() const { return m_filePath; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool isSheetLoading() const { return m_isSheetLoading; }
    [[nodiscard]] const Workbook &workbook() const { return m_workbook; }

    // Empties the viewer, runs the dialog, then reads and decodes the chosen workbook.
    void pickAndReadExcel();
    // Reads and decodes `path` as if it had just been chosen.
    void readExcel(const QString &path);
    // Fills rows from the named sheet when `workbook` holds it decoded; otherwise leaves them.
    void loadSheet(const Workbook &workbook, const QString &sheetName);
    // Shows another sheet of the shown workbook: decoded on a worker from the file's bytes
    // while isSheetLoading; a failure empties rows and sets sheetError.
    void selectSheet(const QString &sheetName);
    void selectSheetAt(int index);
    void cleanData();

    void zoomIn() { m_transformation.zoomIn(); }
    void zoomOut() { m_transformation.zoomOut(); }
    void resetZoom() { m_transformation.resetZoom(); }

signals:
    void sheetNamesChanged();
    void selectedSheetChanged();
    void rowsChanged();
    void fileNameChanged();
    void isLoadingChanged();
    void isSheetLoadingChanged();
    void sheetErrorChanged();

private:
    void fail(const QString &error);
    void apply(const Workbook &workbook, const QStringList &names);
    void setSheetNames(const QStringList &names);
    void setSelectedSheet(int index);
    void setSheetError(const QString &error);
    void setRows(Rows rows);
    void setFileName(const QString &name);
    void setLoading(bool loading);
    void setSheetLoading(bool loading);

    TableTransformation m_transformation;
    QStringList m_sheetNames;
    QString m_selectedSheet;
    int m_selectedIndex = -1;
    QString m_sheetError;
    Rows m_rows;
    QString m_fileName;
    QString m_filePath;
    bool m_isLoading = false;
    bool m_isSheetLoading = false;
    Workbook m_workbook;
    QByteArray m_bytes; // of the shown workbook, for decoding its other sheets
    int m_run = 0;      // the newest pick; older runs' results are dropped
    int m_sheetRun = 0; // the newest sheet chosen; likewise
};
