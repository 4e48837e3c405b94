// pellory-dump as a script sees it: the JSON it prints and its exit status.
#include "xlsx_fixture.h"

#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Runs the dump program as a child process on files made for the test and compares what it prints
// and how it exits. A test builds the bytes of a CSV file or workbook, writeFile puts them in a
// temporary folder, dump starts the program and parses its output, and rowOf and rowsOf turn the
// JSON arrays into string lists that QCOMPARE can show. The temporary folder is deleted when the
// test function ends, so the program has to finish before that.
struct Dump {
    // Stays -1 when the program does not start or runs out of time. The tests expect 0, 1 or 2, so
    // such a run cannot pass for a real result.
    int exitCode = -1;
    // Empty when the output is not a JSON object; looking up a key then gives an undefined value,
    // and the comparison fails without a crash.
    QJsonObject json;
};

Dump dump(const QString &path, const QStringList &options = {})
{
    QProcess process;
    // The arguments go as a list with no shell in between, so a sheet name with a quote in it
    // needs no escaping here.
    process.start(QStringLiteral(PELLORY_DUMP), options + QStringList{path});
    // The long limit leaves room for the sheet with over a million rows. Output is collected
    // during the wait, so a large dump does not block on a full pipe.
    if (!process.waitForFinished(120'000))
        return {};
    QJsonParseError error;
    // Standard error is a separate channel, so messages printed there do not spoil the JSON.
    const QJsonDocument document = QJsonDocument::fromJson(process.readAllStandardOutput(), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << "not JSON:" << error.errorString();
    // The exit status is passed on even when the output could not be parsed.
    return {process.exitCode(), document.object()};
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too, and the caller gets an empty path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    // The file is closed as it goes out of scope here, so its bytes are on hand before the program
    // opens it.
    return path;
}

QStringList rowOf(const QJsonValue &row)
{
    QStringList texts;
    for (const QJsonValue &text : row.toArray())
        texts << text.toString();
    // A JSON value that is not a string becomes an empty text, so a cell printed as a bare number
    // would not match its expected text.
    return texts;
}

QList<QStringList> rowsOf(const QJsonValue &rows)
{
    QList<QStringList> list;
    for (const QJsonValue &row : rows.toArray())
        list << rowOf(row);
    return list;
}

} // namespace

class TestPelloryDump : public QObject
{
    Q_OBJECT

private slots:
    void csvTextsAndNumbers()
    {
        QTemporaryDir dir;
        // Holds what CSV or JSON has to escape: a doubled quote, a tab, a backslash, a control
        // character, letters beyond ASCII and a line break inside quotes.
        const QByteArray csv = "name,\"q\"\"uote\"\r\n"
                               "1.50,1e3\r\n"
                               "\"tab\there\",back\\slash\r\n"
                               "\x01\xC3\xA9t\xC3\xA9,\"line\r\nbreak\"\r\n";
        // The upper-case extension must still be taken as CSV.
        const Dump result = dump(writeFile(dir, "t.CSV", csv));
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(rowOf(result.json["headers"]), (QStringList{"name", "q\"uote"}));
        // Numbers are printed from their value, not as typed: 1.50 loses its zero and 1e3 becomes
        // 1000.0. The line break inside the quoted cell keeps both its characters.
        QCOMPARE(rowsOf(result.json["rows"]),
                 (QList<QStringList>{{"1.5", "1000.0"}, {"tab\there", "back\\slash"},
                                     {QString::fromUtf8("\x01\xC3\xA9t\xC3\xA9"), "line\r\nbreak"}}));
    }

    void workbookRowsAreWrittenInFull()
    {
        QTemporaryDir dir;
        // A1 points to the first shared string, C1 has a style but no value, and B2 has a formula
        // whose stored result is empty.
        const std::string bytes = fixture::singleSheet(
            R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" s="1"/></row><row r="2"><c r="B2"><f>SUM(A1:A3)</f><v></v></c></row>)",
            {"<t>Name</t>"});
        const Dump result = dump(writeFile(dir, "w.xlsx", QByteArray::fromStdString(bytes)));
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.json["sheets"].toArray(), QJsonArray{"Sheet1"});
        // The styled C1 makes the grid three columns wide although it shows nothing.
        QCOMPARE(result.json["columns"].toInt(), 3);
        // Both rows are filled up to that width, and the formula's own text stands in for its
        // missing result.
        QCOMPARE(rowsOf(result.json["rows"]), (QList<QStringList>{{"Name", "", ""}, {"", "SUM(A1:A3)", ""}}));
    }

    // A grid that reaches the sheet's last cell is written from its stored texts only.
    void farReachingWorkbookRowsEndAtTheirLastText()
    {
        QTemporaryDir dir;
        // Row 1048576 and column XFD, the 16384th, are the limits of a sheet. Filling up all rows
        // would print about 17 billion cells.
        const std::string bytes = fixture::singleSheet(
            R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="1048576"><c r="C1048576"><v>7</v></c><c r="XFD1048576" s="1"/></row>)",
            {"<t>Ref</t>"});
        const Dump result = dump(writeFile(dir, "far.xlsx", QByteArray::fromStdString(bytes)));
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.json["columns"].toInt(), 16384);
        const QJsonArray rows = result.json["rows"].toArray();
        QCOMPARE(rows.size(), 1048576);
        QCOMPARE(rowOf(rows.first()), QStringList{"Ref"});
        // Rows without text are still present as empty arrays, so a row's index stays its sheet
        // row less one.
        QCOMPARE(rows[500000].toArray().size(), 0);
        // Blanks before the text are kept because the position gives the column; the styled cell
        // after it adds nothing.
        QCOMPARE(rowOf(rows.last()), (QStringList{"", "", "7"}));
    }

    // --sheets lists the sheets; --sheet NAME prints that sheet instead of the first.
    void otherSheets_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected"); // the sheet and its first row, or the error
        QTest::newRow("first by default") << QStringList{} << 0 << "Plain|a";
        QTest::newRow("another by name") << QStringList{"--sheet", "Q\"2"} << 0 << "Q\"2|b";
        // The sheet has no rows, so nothing follows the separator.
        QTest::newRow("with =") << QStringList{"--sheet=Empty"} << 0 << "Empty|";
        // The fourth sheet breaks off in its first tag. The error appears when that sheet is asked
        // for; the rows above open the same workbook without trouble.
        QTest::newRow("damaged one") << QStringList{"--sheet", "Broken"} << 1
                                     << "Failed to open Excel file: Damaged Excel file: malformed XML in "
                                        "xl/worksheets/sheet4.xml (line 1): unclosed token";
        // Names are matched by case: the sheet is called "Plain".
        QTest::newRow("unknown name") << QStringList{"--sheet", "plain"} << 1
                                      << "No sheet named \"plain\" in this workbook";
    }
    void otherSheets()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // Inline strings keep the text in the sheet itself, so no shared string table is needed.
        const auto cell = [](const std::string &text) {
            return fixture::sheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + text + "</t></is></c></row>");
        };
        const std::string bytes = fixture::zipBytes(fixture::workbookParts(
            {"Plain", "Q&quot;2", "Empty", "Broken"}, {cell("a"), cell("b"), fixture::sheetXml(""), "<worksheet"}));
        const QString path = writeFile(dir, "s.xlsx", QByteArray::fromStdString(bytes));

        const Dump names = dump(path, {"--sheets"});
        QCOMPARE(names.exitCode, 0);
        // A listing has no rows or headers, and the damaged sheet does not stop it.
        QCOMPARE(names.json.keys(), QStringList{"sheets"});
        QCOMPARE(names.json["sheets"].toArray(), (QJsonArray{"Plain", "Q\"2", "Empty", "Broken"}));

        const Dump result = dump(path, options);
        QCOMPARE(result.exitCode, exitCode);
        if (exitCode != 0) {
            QCOMPARE(result.json["error"].toString(), expected);
            return;
        }
        QCOMPARE(result.json["sheets"].toArray().size(), 4);
        // value(0) gives an empty list when there are no rows, where indexing would fail.
        QCOMPARE(QStringList({result.json["sheet"].toString(), rowsOf(result.json["rows"]).value(0).join(',')}).join('|'),
                 expected);
    }

    void sheetOptionsAreForWorkbooks()
    {
        QTemporaryDir dir;
        QProcess process;
        // Started directly instead of through dump, because the message is expected on standard
        // error and there is no JSON to parse.
        process.start(QStringLiteral(PELLORY_DUMP), {"--sheets", writeFile(dir, "t.csv", "a\r\n")});
        QVERIFY(process.waitForFinished(30'000));
        // Wrong usage exits with 2, while a file or sheet that cannot be opened exits with 1.
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("--sheet and --sheets are for workbooks"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("not a workbook") << "old.xls" << QByteArray("\xD0\xCF\x11\xE0", 4)
                                        << "Failed to open Excel file: Unsupported operation: Excel format unsupported. "
                                           "Only .xlsx files are supported";
        QByteArray encrypted(512 + 128, '\0');
        encrypted.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
        // Writing to alternate bytes leaves zeros between the letters, which makes the name UTF-16
        // in little-endian order.
        for (int i = 0; i < 16; ++i)
            encrypted[512 + 2 * i] = "EncryptedPackage"[i];
        // The name's length in bytes, with its terminator: (16 + 1) x 2.
        encrypted[512 + 64] = 34;
        encrypted[512 + 66] = 2;
        QTest::newRow("password-protected workbook")
            << "secret.xlsx" << encrypted
            << "Failed to open Excel file: Unsupported operation: Excel format unsupported. Only .xlsx files are "
               "supported (The workbook is password-protected)";
        QTest::newRow("empty CSV") << "e.csv" << QByteArray() << "CSV file is empty";
    }
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const Dump result = dump(writeFile(dir, name, bytes));
        // Failures still print JSON, with the reason under "error", so a script can read both.
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.json["error"].toString(), error);
    }
};

// QProcess works with an application object, but no window system is needed.
QTEST_GUILESS_MAIN(TestPelloryDump)
#include "tst_pellory_dump.moc"
