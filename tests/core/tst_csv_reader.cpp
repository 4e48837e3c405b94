/*
 * Feeds bytes to the CSV reader in blocks of a chosen size and compares the resulting table, or
 * the error message, with what is expected. The tables of small inputs run at several block sizes,
 * so a result that depends on where a block ends shows up as a failure. Larger generated inputs
 * then check how blank rows are stored, that big fields stay whole, and that a field beyond the
 * size limit stops the reading early. One test goes through a real file instead of blocks.
 */
#include "core/spreadsheet/csv_reader.h"
#include "core/spreadsheet/spreadsheet_messages.h"

#include <QtTest>

#include <fstream>

namespace {

// Each field as "<kind>:<text form>", kind t (text), i (integer) or d (double).
QList<QStringList> describe(const core::CsvTable &table)
{
    QList<QStringList> rows;
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        QStringList row;
        for (std::size_t f = 0; f < table.fieldCount(r); ++f) {
            const auto kind = table.value(r, f).kind;
            // The tag keeps kinds apart that share a text: unquoted 1.5 becomes "d:1.5", while
            // quoted "1.5" becomes "t:1.5".
            const char *tag = kind == core::CsvValueKind::Text ? "t:" : kind == core::CsvValueKind::Integer ? "i:" : "d:";
            row << tag + QString::fromStdString(table.textForm(r, f));
        }
        rows << row;
    }
    return rows;
}

core::CsvResult readInBlocks(const QByteArray &bytes, qsizetype blockSize)
{
    core::CsvReader reader;
    // The last block is cut to the bytes that remain. Empty input makes no feed call at all, so
    // finish() alone has to report it. What feed() returns is not looked at here, because an error
    // also comes out of finish().
    for (qsizetype at = 0; at < bytes.size(); at += blockSize)
        reader.feed(std::string_view(bytes.constData() + at, std::min(blockSize, bytes.size() - at)));
    return reader.finish();
}

} // namespace

class TestCsvReader : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<QStringList>>("expected");
        using Rows = QList<QStringList>;
        QTest::newRow("CR LF rows, numbers parsed") << QByteArray("a,b\r\n1,2\r\n") << Rows{{"t:a", "t:b"}, {"i:1", "i:2"}};
        QTest::newRow("LF rows") << QByteArray("a,b\n1,2\n") << Rows{{"t:a", "t:b"}, {"i:1", "i:2"}};
        // CR ends a row only together with a following LF; alone it stays in the field.
        QTest::newRow("lone CR is ordinary") << QByteArray("a\rb,c\r\n") << Rows{{"t:a\rb", "t:c"}};
        // Text keeps its surrounding spaces. They are ignored only when the field reads as a
        // number, as with " 12 " in the numbers row below.
        QTest::newRow("spaces belong to the field") << QByteArray(" a , b") << Rows{{"t: a ", "t: b"}};
        QTest::newRow("quoted comma, row end and doubled quote")
            << QByteArray("\"x,\r\n\"\"y\"\"\",z\r\n") << Rows{{"t:x,\r\n\"y\"", "t:z"}};
        // After the closing quote of "ab", the c turns quoting on again, so the comma behind it is
        // text. The quote before e closes and e reopens, which keeps the line break in the field
        // too. Only the quote before ",g" is followed by a separator and really ends the field.
        QTest::newRow("character after closing quote reopens quoting")
            << QByteArray("\"ab\"c,d\"e\r\nf\",g") << Rows{{"t:abc,de\r\nf", "t:g"}};
        // The CR is not followed by LF, so it counts as an ordinary character and reopens quoting;
        // the comma then belongs to the field until the quote before CR LF.
        QTest::newRow("lone CR after closing quote reopens quoting")
            << QByteArray("\"a\"\rb,c\"\r\nd") << Rows{{"t:a\rb,c"}, {"t:d"}};
        // A quote opens quoting only as the first character of a field; later it is kept as text.
        QTest::newRow("quote inside an unquoted field") << QByteArray("a\"b,c") << Rows{{"t:a\"b", "t:c"}};
        QTest::newRow("unclosed quote takes the rest")
            << QByteArray("a,b\r\n\"c,d\r\ne,f") << Rows{{"t:a", "t:b"}, {"t:c,d\r\ne,f"}};
        QTest::newRow("a number's text does not depend on the one before")
            << QByteArray("1.50,1e3\r\n1.5,0.5\r\n1E-07,0.5\r\n")
            << Rows{{"d:1.5", "d:1000.0"}, {"d:1.5", "d:0.5"}, {"d:1e-7", "d:0.5"}};
        // The text form comes from the parsed value, not the source: 007 gives 7, 1.50 gives 1.5,
        // and 0x1F gives 31.
        QTest::newRow("numbers")
            << QByteArray("007,1.50,1e3,0x1F,-4, 12 ,+5,.5,-0x10")
            << Rows{{"i:7", "d:1.5", "d:1000.0", "i:31", "i:-4", "i:12", "i:5", "d:0.5", "i:-16"}};
        QTest::newRow("quoted digits stay text") << QByteArray("\"007\",\"1.5\"") << Rows{{"t:007", "t:1.5"}};
        // 9223372036854775807 is the largest signed 64-bit value and still parses. Its neighbours
        // in this row are just outside the range, the hexadecimal one being larger by exactly one,
        // and they keep their digits as text instead of being rounded to a double.
        QTest::newRow("integers beyond 64 bits stay text as written")
            << QByteArray("12345678901234567890,-9223372036854775809,9223372036854775807,0x8000000000000000")
            << Rows{{"t:12345678901234567890", "t:-9223372036854775809", "i:9223372036854775807", "t:0x8000000000000000"}};
        // Spelling and case count: NaN is a number here, while nan in the "not numbers" row stays
        // text. Negative zero keeps its sign.
        QTest::newRow("special doubles") << QByteArray("NaN,Infinity,-Infinity,1e400,-0.0")
                                         << Rows{{"d:NaN", "d:Infinity", "d:-Infinity", "d:Infinity", "d:-0.0"}};
        // Digits and exponent must be weighed together. 400 zeros and a 1 after the point make
        // 1e-401, which underflows to zero, but the same digits with e5000 make 1e4599, which
        // overflows to Infinity.
        QTest::newRow("beyond a double's range, long or with an exponent")
            << QByteArray("0." + QByteArray(400, '0') + "1,-0." + QByteArray(400, '0') + "1,1" + QByteArray(400, '0') +
                          ".5,1e-400,0." + QByteArray(400, '0') + "1e5000,1e400")
            << Rows{{"d:0.0", "d:-0.0", "d:Infinity", "d:0.0", "d:Infinity", "d:Infinity"}};
        // A fraction or an exponent in the source makes the value a double even when it comes out
        // whole, as 123456.789e3 does.
        QTest::newRow("long and exponent decimals")
            << QByteArray("0.30000000000000004,123456.789e3,1.5e-7")
            << Rows{{"d:0.30000000000000004", "d:123456789.0", "d:1.5e-7"}};
        QTest::newRow("not numbers") << QByteArray(",  ,1e,0x,1.2.3,nan,1 2,12abc")
                                     << Rows{{"t:", "t:  ", "t:1e", "t:0x", "t:1.2.3", "t:nan", "t:1 2", "t:12abc"}};
        // The bytes are a no-break space before the 7 and an ideographic space after it. The
        // literal is split because a hex escape would otherwise take the 7 as another digit.
        QTest::newRow("white space around numbers, Unicode too")
            << QByteArray("\t42\t,\xC2\xA0" "7\xE3\x80\x80") << Rows{{"i:42", "i:7"}};
        QTest::newRow("empty line in the middle") << QByteArray("a\r\n\r\nb") << Rows{{"t:a"}, {"t:"}, {"t:b"}};
        QTest::newRow("empty fields at the start, middle and end of rows")
            << QByteArray(",,\n,a,,1,,\n\"\",,\"\"\n,\n")
            << Rows{{"t:", "t:", "t:"}, {"t:", "t:a", "t:", "i:1", "t:", "t:"}, {"t:", "t:", "t:"}, {"t:", "t:"}};
        // LF, CR LF and a quoted empty field each give a row with one empty field, whereas a
        // single comma gives two.
        QTest::newRow("blank lines of every kind are rows of one empty field")
            << QByteArray("a,b\n\n\r\n\"\"\n1\n\n,\n")
            << Rows{{"t:a", "t:b"}, {"t:"}, {"t:"}, {"t:"}, {"i:1"}, {"t:"}, {"t:", "t:"}};
        QTest::newRow("final row end adds no row") << QByteArray("a\r\n") << Rows{{"t:a"}};
        QTest::newRow("trailing separator") << QByteArray("a,\r\n") << Rows{{"t:a", "t:"}};
        // One row end is already a row with an empty field, so this is not the empty file of the
        // error tests.
        QTest::newRow("only CR LF") << QByteArray("\r\n") << Rows{{"t:"}};
        QTest::newRow("ragged rows kept") << QByteArray("a,b,c\n1\n1,2,3,4") << Rows{{"t:a", "t:b", "t:c"}, {"i:1"}, {"i:1", "i:2", "i:3", "i:4"}};
        // The mark has to go before the field is parsed, or 2024 would not read as an integer.
        QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF" "2024,Total") << Rows{{"i:2024", "t:Total"}};
        QTest::newRow("UTF-8 text") << QByteArray("\xF0\x9F\x8D\xA3,\xC3\xA9") << Rows{{"t:\U0001F363", "t:\u00E9"}};
    }
    void rows()
    {
        QFETCH(QByteArray, input);
        QFETCH(QList<QStringList>, expected);
        // Block boundaries anywhere must not change the result.
        for (const qsizetype blockSize : {qsizetype(1 << 20), qsizetype(1), qsizetype(2), qsizetype(3)}) {
            // The largest size takes each input whole. Sizes 1 to 3 cut between CR and LF, between
            // doubled quotes and inside multi-byte characters, so the reader must carry its state
            // from one block to the next.
            const core::CsvResult result = readInBlocks(input, blockSize);
            QVERIFY2(result.ok(), result.errorMessage.c_str());
            QCOMPARE(describe(result.table), expected);
        }
    }

    void errors_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        const QString empty = QString::fromUtf8(core::kCsvEmpty.data(), core::kCsvEmpty.size());
        QTest::newRow("empty file") << QByteArray() << empty;
        QTest::newRow("byte-order mark only") << QByteArray("\xEF\xBB\xBF") << empty;
        const auto encoding = [](int offset, int line, int column) {
            return QString("Error processing CSV: Invalid UTF-8 sequence at byte offset %1 (line %2, column %3); the file "
                           "is probably in another encoding").arg(offset).arg(line).arg(column);
        };
        QTest::newRow("invalid byte") << QByteArray("ab\xFF" "cd") << encoding(2, 1, 3);
        QTest::newRow("Latin-1 letter") << QByteArray("caf\xE9,x\r\n") << encoding(3, 1, 4);
        QTest::newRow("overlong form") << QByteArray("a,\xC0\xAF") << encoding(2, 1, 3);
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << encoding(0, 1, 1);
        QTest::newRow("above U+10FFFF") << QByteArray("x\xF4\x90\x80\x80") << encoding(1, 1, 2);
        // Whether the sequence is complete is known only at the end of the input, yet the error
        // points to its first byte, not to the end.
        QTest::newRow("cut off at the end") << QByteArray("ab\xE2\x82") << encoding(2, 1, 3);
        QTest::newRow("byte-order mark counts in the offset, not the column")
            << QByteArray("\xEF\xBB\xBF" "a\x80") << encoding(4, 1, 2);
        // Columns count characters, not bytes.
        QTest::newRow("later line, after multi-byte letters")
            << QByteArray("name,city\r\n\xC3\xA9t\xC3\xA9,\xE9") << encoding(17, 2, 5);
        QTest::newRow("sequence broken by a line break") << QByteArray("a\nb\n\xE2\x82\n") << encoding(4, 3, 1);
    }
    void errors()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        for (const qsizetype blockSize : {qsizetype(1 << 20), qsizetype(1)}) {
            const core::CsvResult result = readInBlocks(input, blockSize);
            QCOMPARE(QString::fromStdString(result.errorMessage), message);
            // An error leaves no partial table, even where complete rows came before the bad byte.
            QCOMPARE(result.table.rowCount(), std::size_t(0));
        }
    }

    // Blank lines and empty rows are kept without a record per field: a file of nothing but
    // line breaks costs a few bits per line. Rows around them keep their places and fields.
    void blankLinesAmongRows()
    {
        QByteArray input = "h1,h2\n";
        // Counts the records expected in storage, starting with the header's two fields.
        std::size_t records = 2;
        for (int r = 1; r < 1000; ++r) {
            // Blank rows are scattered at multiples of 7 and packed together from 301 to 499, so
            // both single ones and a long run are stored.
            const bool blank = r % 7 == 0 || (r > 300 && r < 500);
            // Odd blank rows are bare line breaks with one field, even ones have three commas and
            // so four fields: row 7 has one, row 14 has four.
            input += blank ? QByteArray(r % 2 ? "\n" : ",,,\n") : QByteArray::number(r) + ",x\n";
            records += blank ? 0 : 2;
        }
        // The input is a little longer than one block, so the rows go on across a block boundary.
        const core::CsvResult result = readInBlocks(input, 4096);
        QVERIFY(result.ok());
        QCOMPARE(result.table.rowCount(), std::size_t(1000));
        std::size_t fields = 0, emptyRows = 0;
        for (std::size_t r = 0; r < 1000; ++r) {
            const bool blank = r % 7 == 0 || (r > 300 && r < 500);
            fields += result.table.fieldCount(r);
            if (r == 0 || !blank) {
                QCOMPARE(result.table.fieldCount(r), std::size_t(2));
                QCOMPARE(result.table.textForm(r, 0), r == 0 ? "h1" : std::to_string(r));
                continue;
            }
            QCOMPARE(result.table.fieldCount(r), std::size_t(r % 2 ? 1 : 4));
            for (std::size_t f = 0; f < result.table.fieldCount(r); ++f)
                QCOMPARE(result.table.textForm(r, f), std::string());
            // Counts the four-field blank rows, so that the check below proves the input really
            // had some.
            emptyRows += r % 2 == 0;
        }
        QCOMPARE(result.table.totalFieldCount(), fields);
        QVERIFY(emptyRows > 0);
        // Blank rows add fields but no records: 686 filled rows of two fields and the header make
        // 1374.
        QCOMPARE(result.table.recordCount(), records);
    }

    void readsFilesAndReportsMissingOnes()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("people.csv").toStdString();
        // The file is read before it is written, so this must give the message for a missing file.
        QCOMPARE(core::readCsvFile(path).errorMessage, std::string(core::kCsvFileMissing));
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the next read. Binary mode keeps CR LF as written.
        std::ofstream(path, std::ios::binary) << "Name,Age\r\nAnn,31\r\n";
        const core::CsvResult result = core::readCsvFile(path);
        QVERIFY(result.ok());
        QCOMPARE(describe(result.table), (QList<QStringList>{{"t:Name", "t:Age"}, {"t:Ann", "i:31"}}));
    }

    void largeFieldsSpanStorageBlocks()
    {
        // Fields larger than a storage block, and many of them, stay intact.
        const QByteArray big(5 << 20, 'x');
        // The same 5 MiB appear in a quoted field, in an unquoted one, and in a last field that
        // ends with the input, and each is pieced together from about 80 feeds.
        const QByteArray input = "\"" + big + "\"," + big + "\n" + big;
        const core::CsvResult result = readInBlocks(input, 1 << 16);
        QVERIFY(result.ok());
        QCOMPARE(result.table.rowCount(), std::size_t(2));
        QVERIFY(result.table.value(0, 0).text == std::string_view(big.constData(), big.size()));
        QVERIFY(result.table.value(0, 1).text == std::string_view(big.constData(), big.size()));
        QVERIFY(result.table.value(1, 0).text == std::string_view(big.constData(), big.size()));
    }

    // An endless field is refused while it grows, long before the file ends, so it costs
    // the limit in memory rather than the file's size several times over.
    void overlongFieldsAreRefusedAsTheyGrow_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<char>("filler");
        // An endless run of digits could still become a number and the quoted text never closes,
        // so the limit is tested on both kinds of field.
        QTest::newRow("digits") << QByteArray("n\n") << '9';
        QTest::newRow("quoted text") << QByteArray("t\n\"") << 'x';
    }
    void overlongFieldsAreRefusedAsTheyGrow()
    {
        QFETCH(QByteArray, start);
        QFETCH(char, filler);
        const std::string block(1 << 20, filler);
        core::CsvReader reader;
        QVERIFY(reader.feed(std::string_view(start.constData(), start.size())));
        std::size_t fed = 0;
        // feed() returns false once the reader refuses the field. The bound of twice the limit
        // ends the loop if it never does.
        while (fed < 2 * core::CsvParser::kMaxFieldBytes && reader.feed(block))
            fed += block.size();
        // Only accepted blocks are counted. At the 64 MiB named in the message, 64 blocks of 1 MiB
        // are taken and the 65th is refused, so a field of exactly the limit is still allowed.
        QCOMPARE(fed, core::CsvParser::kMaxFieldBytes);
        QCOMPARE(reader.finish().errorMessage, "Error processing CSV: A field is longer than 64 MiB, more than this "
                                               "viewer reads; the file itself may be fine");
    }
};

QTEST_APPLESS_MAIN(TestCsvReader)
#include "tst_csv_reader.moc"
