// Outlines read from PDF files: destinations in all their forms, positions on turned and cropped
// pages, titles, and files built to make an outline walk loop or never end.
#include "core/pdf/outline_reader.h"
#include "core/pdf/qpdf_file.h"

#include <qpdf/QPDFWriter.hh>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace core::pdf;

namespace core::pdf {
// Qt Test finds this by the namespace of its argument, so it has to stand in core::pdf for a
// failed comparison to print the entries. The title is filled in last, so a "%1" inside it is left
// alone.
char *toString(const OutlineEntry &entry)
{
    return QTest::toString(QStringLiteral("{depth %1, page %2, at (%3, %4), \"%5\"}")
                               .arg(entry.depth)
                               .arg(entry.page)
                               .arg(entry.x)
                               .arg(entry.y)
                               .arg(QString::fromStdString(entry.title)));
}
} // namespace core::pdf

namespace {

using Entries = QList<OutlineEntry>;

// Pages count from 0. A position of -1, -1 stands for none, as with a destination that shows the
// whole page.
OutlineEntry entry(int depth, int page, const char *title, double x = -1, double y = -1)
{
    return OutlineEntry{depth, page, x, y, title};
}

// Objects numbered from 1 in order, with a correct cross-reference table; the first is the
// catalogue.
QByteArray pdfOf(const QList<QByteArray> &objects)
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is written: the cross-reference table needs the byte at which "1
        // 0 obj" begins.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The table has one entry more than there are objects, because number 0 is the head of the
    // free list. The same count goes into /Size.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // The format asks for entries of exactly 20 bytes: ten digits, a space, five digits, a space,
    // the letter and a two-byte line end. That is why there is a space before the line feed.
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// A catalogue (with `catalog` added), three A4 pages as objects 3 to 5 (the last with `lastPage`
// added) and an outline whose first item is object 7; `rest` are the objects from 7 on.
QByteArray outlinePdf(const QList<QByteArray> &rest, const QByteArray &catalog = {}, const QByteArray &lastPage = {})
{
    // These take the numbers 1 to 6, so the first object in `rest` is 7, the second 8 and so on.
    // The references in the tests below count on this, and an object added here would shift them
    // all.
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R " + catalog + " >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] " + lastPage + " >>",
        "<< /Type /Outlines /First 7 0 R >>",
    };
    return pdfOf(objects + rest);
}

// The title goes between the parentheses unescaped, so one with a backslash or an unpaired
// parenthesis has to be written in its PDF form.
QByteArray item(const QByteArray &title, const QByteArray &rest) { return "<< /Title (" + title + ") " + rest + " >>"; }

// The outline the viewer's tests open, object for object.
QByteArray viewerFixture()
{
    // Section 2.1 is the last object but the child of Chapter 2, so an outline read in object
    // order would come out wrong.
    return pdfOf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R /PageMode /UseOutlines >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Type /Outlines /First 7 0 R /Last 9 0 R /Count 4 >>",
        "<< /Title (Chapter 1) /Parent 6 0 R /Next 8 0 R /Dest [3 0 R /Fit] >>",
        "<< /Title (Chapter 2) /Parent 6 0 R /Prev 7 0 R /Next 9 0 R /First 10 0 R /Last 10 0 R /Count 1 "
        "/Dest [4 0 R /Fit] >>",
        "<< /Title (Appendix) /Parent 6 0 R /Prev 8 0 R /Dest [5 0 R /Fit] >>",
        "<< /Title (Section 2.1) /Parent 8 0 R /Dest [4 0 R /XYZ 0 400 0] >>",
    });
}

// Children follow their parent before its next sibling. PDF measures from the bottom of the page
// and the entries from the top, so the section's 400 on a page 842 high becomes 442.
const Entries kViewerOutline{entry(0, 0, "Chapter 1"), entry(0, 1, "Chapter 2"), entry(1, 1, "Section 2.1", 0, 442),
                             entry(0, 2, "Appendix")};

// The view is made with the array's size, so zero bytes inside a file do not cut it short.
Entries read(const QByteArray &bytes, int pageCount)
{
    const auto entries = readOutlineFromBytes(std::string_view(bytes.constData(), bytes.size()), pageCount);
    return Entries(entries.begin(), entries.end());
}

} // namespace

class TestOutlineReader : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Stands outside the private slots, so Qt Test does not run it as a test. QVERIFY would merely
    // leave this function and cannot be used where a value is returned, hence qFatal. The file is
    // closed when `file` goes out of scope, before the caller opens the path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write a fixture file");
        return file.fileName();
    }

private slots:
    void readsOutlines_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<Entries>("expected");

        QTest::newRow("the viewer's fixture") << viewerFixture() << 3 << kViewerOutline;
        // A catalogue without /Outlines is an ordinary file, and its outline is empty.
        QTest::newRow("none") << pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"})
                              << 3 << Entries{};

        // Loops end at the first item seen again.
        QTest::newRow("/Next back to the first item")
            << outlinePdf({item("A", "/Next 8 0 R /Dest [3 0 R /Fit]"), item("B", "/Next 7 0 R /Dest [4 0 R /Fit]")})
            << 3 << Entries{entry(0, 0, "A"), entry(0, 1, "B")};
        // B is the child of A and points back to A, which is not entered again. The walk still
        // goes on to B's /Next, so C comes out at depth 1. Items without a destination get page 0.
        QTest::newRow("/First back to the first item")
            << outlinePdf({item("A", "/First 8 0 R"), item("B", "/First 7 0 R /Next 9 0 R"), item("C", "")}) << 3
            << Entries{entry(0, 0, "A"), entry(1, 0, "B"), entry(1, 0, "C")};
        // Object 7 is named by both of its own links and still comes out once.
        QTest::newRow("an item its own child and next")
            << outlinePdf({item("A", "/First 7 0 R /Next 7 0 R /Dest [5 0 R /Fit]")}) << 3 << Entries{entry(0, 2, "A")};
        // Four links lead nowhere useful: /First of A to the outline dictionary itself, /First of
        // B to a string, its /Next to an object that does not exist, and the string is no item.
        // None of them gives an entry, and A's /Next is followed all the same.
        QTest::newRow("/First back to the outline, missing and odd items")
            << outlinePdf(
                   {item("A", "/First 6 0 R /Next 8 0 R"), item("B", "/First 9 0 R /Next 99 0 R"), "(not an item)"})
            << 3 << Entries{entry(0, 0, "A"), entry(0, 0, "B")};

        // Named destinations: a name in the catalogue's /Dests, a string in the name tree.
        QTest::newRow("named in /Dests") << outlinePdf({item("A", "/Dest /Intro /Next 8 0 R"),
                                                        item("B", "/Dest (Intro)"),
                                                        "<< /Intro [4 0 R /XYZ 100 700 null] >>"},
                                                       "/Dests 9 0 R")
                                         << 3 << Entries{entry(0, 1, "A", 100, 142), entry(0, 1, "B", 100, 142)};
        // The key (b) is in the second branch of the tree, and its value is a dictionary with the
        // destination under /D. /FitH 800 gives 842 - 800 = 42 from the top and 0 from the left. B
        // asks with a name instead of a string and is still found in the tree.
        QTest::newRow("named in the name tree")
            << outlinePdf({item("A", "/Dest (b) /Next 8 0 R"), item("B", "/Dest /a"), "<< /Kids [10 0 R 11 0 R] >>",
                           "<< /Limits [(a) (a)] /Names [(a) [4 0 R /Fit]] >>",
                           "<< /Limits [(b) (b)] /Names [(b) << /D [5 0 R /FitH 800] >>] >>"},
                          "/Names << /Dests 9 0 R >>")
            << 3 << Entries{entry(0, 2, "A", 0, 42), entry(0, 1, "B")};
        // Object 9 lists itself and object 10 lists both, so a search without a memory of visited
        // nodes or a limit would not end. (b) is still found in object 10, and the missing key
        // falls back to page 0.
        QTest::newRow("a name tree that loops")
            << outlinePdf({item("A", "/Dest (b) /Next 8 0 R"), item("B", "/Dest (missing)"),
                           "<< /Kids [9 0 R 10 0 R] >>", "<< /Kids [9 0 R 10 0 R] /Names [(b) [5 0 R /Fit]] >>"},
                          "/Names << /Dests 9 0 R >>")
            << 3 << Entries{entry(0, 2, "A"), entry(0, 0, "B")};

        // The destination of a /GoTo action counts like a /Dest. Its left edge is null but its top
        // is given, so x becomes 0 and y is 842 - 500 = 342. A web link has no page and gets page
        // 0.
        QTest::newRow("actions") << outlinePdf(
                                        {item("Go to", "/A << /S /GoTo /D [5 0 R /XYZ null 500 0] >> /Next 8 0 R"),
                                         item("Web", "/A << /S /URI /URI (https://example.org) >>")})
                                 << 3 << Entries{entry(0, 2, "Go to", 0, 342), entry(0, 0, "Web")};
        // A plain number is the page's index from 0, so 2 is the third page. Index 7 does not
        // exist in a file of three pages: the entry stays, with page 0 and without the position it
        // asked for. A reference to a missing object ends the same way.
        QTest::newRow("pages by number, by missing object")
            << outlinePdf({item("2", "/Dest [2 /Fit] /Next 8 0 R"), item("7", "/Dest [7 /XYZ 0 0 0] /Next 9 0 R"),
                           item("missing", "/Dest [99 0 R /Fit]")})
            << 3 << Entries{entry(0, 2, "2"), entry(0, 0, "7"), entry(0, 0, "missing")};
        // The third page is beyond the two allowed, so the entry goes to the last one, index 1.
        // The position is dropped with it, since it was meant for another page.
        QTest::newRow("pages beyond what the renderer shows")
            << outlinePdf({item("A", "/Dest [5 0 R /XYZ 0 500 0]")}) << 2 << Entries{entry(0, 1, "A")};

        // Positions from the page's displayed top-left; a null coordinate gives no position on
        // its axis, and without a vertical one none at all.
        QTest::newRow("kinds of destination")
            << outlinePdf({item("FitH", "/Dest [3 0 R /FitH 500] /Next 8 0 R"),
                           item("FitV", "/Dest [3 0 R /FitV 100] /Next 9 0 R"),
                           item("FitR", "/Dest [3 0 R /FitR 10 20 300 400] /Next 10 0 R"),
                           item("FitB", "/Dest [3 0 R /FitB] /Next 11 0 R"),
                           item("above the page", "/Dest [3 0 R /XYZ -5 1000 0] /Next 12 0 R"),
                           item("keep both", "/Dest [3 0 R /XYZ null null 2]")})
            << 3 << Entries{entry(0, 0, "FitH", 0, 342),         entry(0, 0, "FitV"),
                            entry(0, 0, "FitR", 10, 442),        entry(0, 0, "FitB"),
                            entry(0, 0, "above the page", 0, 0), entry(0, 0, "keep both")};
        // Crop box [100 100 500 800] turned a quarter: shown 700 wide, 400 high.
        QTest::newRow("a turned, cropped page")
            << outlinePdf({item("XYZ", "/Dest [5 0 R /XYZ 150 700 0] /Next 8 0 R"),
                           item("FitH", "/Dest [5 0 R /FitH 700] /Next 9 0 R"),
                           item("FitV", "/Dest [5 0 R /FitV 300]")},
                          {}, "/CropBox [100 100 500 800] /Rotate 90")
            << 3 << Entries{entry(0, 2, "XYZ", 600, 50), entry(0, 2, "FitH"), entry(0, 2, "FitV", 0, 200)};
        // The page has no box or turn of its own and takes both from its parent. Turned by 180
        // degrees, its 200 points of width make x = 200 - 50 = 150, and the distance from the
        // bottom, 100, becomes the distance from the top.
        QTest::newRow("boxes and turn inherited")
            << pdfOf({"<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
                      "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 300] /Rotate 180 >>",
                      "<< /Type /Page /Parent 2 0 R >>", "<< /First 5 0 R >>",
                      item("A", "/Dest [3 0 R /XYZ 50 100 0]")})
            << 1 << Entries{entry(0, 0, "A", 150, 100)};
        // Without /Parent the page cannot be placed by climbing up from it, so it has to be found
        // from the root through /Kids. The expected y is 100 - 90 = 10.
        QTest::newRow("a page without /Parent")
            << pdfOf({"<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>",
                      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
                      "<< /Type /Page /MediaBox [0 0 100 100] >>", "<< /First 6 0 R >>",
                      item("A", "/Dest [4 0 R /XYZ 10 90 0]")})
            << 2 << Entries{entry(0, 1, "A", 10, 10)};
    }
    void readsOutlines()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(int, pageCount);
        QFETCH(Entries, expected);
        const Entries entries = read(pdf, pageCount);
        QCOMPARE(entries, expected);
        // The rules for a well-formed outline are checked on every row, the looping and damaged
        // ones included.
        QVERIFY(isWellFormedOutline(std::span(entries.data(), entries.size())));
    }

    void readsTheFileAtAPath()
    {
        const auto entries = readOutline(write(QStringLiteral("viewer.pdf"), viewerFixture()).toStdString(), 3);
        QCOMPARE(Entries(entries.begin(), entries.end()), kViewerOutline);
        // A file that cannot be opened gives an empty outline and not an exception.
        QVERIFY(readOutline(dir.filePath(QStringLiteral("absent.pdf")).toStdString(), 3).empty());
    }

    void readsAProtectedFileWithItsPassword()
    {
        // qpdf reads from this memory without copying it, so the array has to outlive `pdf` and
        // the writing below.
        const QByteArray plain = viewerFixture();
        QPDF pdf;
        pdf.processMemoryFile("plain", plain.constData(), plain.size());
        QPDFWriter writer(pdf);
        // The output is kept in memory and can be fetched only after write() has finished.
        writer.setOutputMemory();
        writer.setStaticID(true);
        // Two different passwords are set, one for the user and one for the owner. The user's is
        // the one tried below.
        writer.setR6EncryptionParameters("secret", "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
        writer.write();
        const auto buffer = writer.getBufferSharedPointer();
        const QString path =
            write(QStringLiteral("protected.pdf"),
                  QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize())));
        // No password and a wrong one both give an empty outline, so a caller cannot tell them
        // from a file that has none.
        QVERIFY(readOutline(path.toStdString(), 3).empty());
        QVERIFY(readOutline(path.toStdString(), 3, "wrong").empty());
        const auto entries = readOutline(path.toStdString(), 3, "secret");
        QCOMPARE(Entries(entries.begin(), entries.end()), kViewerOutline);
    }

    void titles_data()
    {
        QTest::addColumn<QByteArray>("title"); // as written in the file
        QTest::addColumn<QString>("expected");

        // The double backslashes reach the file as PDF escapes, so the tab and line feed appear
        // when the string is decoded. White space at both ends goes, and each run inside becomes
        // one space.
        QTest::newRow("white space runs") << QByteArray("(  two\\t\\n  words \\r)") << QStringLiteral("two words");
        // FEFF marks the string as UTF-16. The no-break space and the wide space 2003 count as
        // white space and become one space, and the ideographic space at the end is dropped.
        QTest::newRow("UTF-16 with a no-break space")
            << QByteArray("<FEFF0041 00A0 2003 0042 3000>") << QStringLiteral("A B");
        // The two units are a surrogate pair and must become one character, four bytes in UTF-8.
        // Converted one by one they would give invalid text.
        QTest::newRow("UTF-16 beyond the basic plane") << QByteArray("<FEFFD83DDE00>") << QStringLiteral("\U0001F600");
        // Without the FEFF mark the bytes are in PDF's own encoding, where 8D and 8E are curly
        // quotes. Read as Latin-1 they would be control characters.
        QTest::newRow("document encoding")
            << QByteArray("<8D63 61 66 E9 8E>") << QStringLiteral("\u201Ccaf\u00E9\u201D");
        // An item with an empty title is kept: the test asks for one entry in every row.
        QTest::newRow("none") << QByteArray("<>") << QString();
        // Cut to 512 bytes between characters: 256 two-byte ones, or one byte and 255 of them.
        QTest::newRow("long") << "<FEFF" + QByteArray("00E9").repeated(400) + ">" << QString(256, QChar(0xE9));
        // The letter and 255 characters make 511 bytes. One more would make 513, so the title
        // stops a byte short of the limit and not inside a character.
        QTest::newRow("long, odd") << "<FEFF0061" + QByteArray("00E9").repeated(400) + ">"
                                   << "a" + QString(255, QChar(0xE9));
    }
    void titles()
    {
        QFETCH(QByteArray, title);
        QFETCH(QString, expected);
        const Entries entries = read(outlinePdf({"<< /Title " + title + " /Dest [3 0 R /Fit] >>"}), 3);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(QString::fromStdString(entries[0].title), expected);
        // The limit counts bytes of UTF-8, not characters.
        QVERIFY(entries[0].title.size() <= kMaxOutlineTitle);
    }

    void nestingStopsAtItsLimit()
    {
        QList<QByteArray> items;
        // Item i is object i + 7, so its child is object i + 8. The last one points to an object
        // that does not exist.
        for (int i = 0; i < 100; ++i)
            items << item("level " + QByteArray::number(i), "/First " + QByteArray::number(i + 8) + " 0 R");
        const Entries entries = read(outlinePdf(items), 3);
        // Of the chain of 100, depths 0 to 63 are kept. The rest are left out without losing the
        // items above them.
        QCOMPARE(entries.size(), 64);
        QCOMPARE(entries.back().depth, 63);
        QVERIFY(isWellFormedOutline(std::span(entries.data(), entries.size())));
    }

    void longOutlinesAreCut()
    {
        // Five more than the limit, chained by /Next, so a reader that stops at the end of the
        // chain returns too many.
        const int count = int(kMaxOutlineEntries) + 5;
        QList<QByteArray> items;
        items.reserve(count);
        for (int i = 0; i < count; ++i)
            items << "<< /Title (x) /Next " + QByteArray::number(i + 8) + " 0 R >>";
        QCOMPARE(read(outlinePdf(items), 3).size(), qsizetype(kMaxOutlineEntries));
    }

    // A tree of 23 levels each listing the next twice claims 2^23 pages in a few objects: placing
    // a page counts the pages before it, level by level, and lists none.
    void placesPagesInTreesClaimingMillions()
    {
        constexpr int kLevels = 23;
        constexpr long long kShared = 1LL << kLevels;
        // Objects 1 to 9. The levels built below are 10 to 32 and the shared page is 33, so the
        // numbers written in here depend on kLevels. The pages have no box of their own and take
        // the one from the root.
        QList<QByteArray> objects{
            "<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R 10 0 R 5 0 R] /Count " + QByteArray::number(kShared + 3) +
                " /MediaBox [0 0 595 842] >>",
            "<< /Type /Page /Parent 2 0 R >>",
            "<< /Type /Page /Parent 2 0 R >>",
            "<< /Type /Page /Parent 2 0 R >>",
            "<< /Type /Outlines /First 7 0 R >>",
            item("second", "/Dest [4 0 R /XYZ 0 800 0] /Next 8 0 R"),
            item("shared", "/Dest [33 0 R /Fit] /Next 9 0 R"),
            item("last", "/Dest [5 0 R /Fit]"),
        };
        // Level n is object 10 + n. It lists object 11 + n twice and has 9 + n as its parent,
        // except the first, which hangs from the root. The last level, object 32, lists the page
        // itself.
        for (int level = 0; level < kLevels; ++level) {
            const QByteArray next = QByteArray::number(11 + level) + " 0 R ";
            const QByteArray parent = level == 0 ? QByteArray("2 0 R") : QByteArray::number(9 + level) + " 0 R";
            // Each level claims half the pages of the one above, from 2^23 at the top to 2 at the
            // bottom, which is right for a tree that really held them.
            objects << "<< /Type /Pages /Parent " + parent + " /Kids [" + next + next + "] /Count " +
                           QByteArray::number(kShared >> level) + " >>";
        }
        objects << "<< /Type /Page /Parent 32 0 R >>";
        // The references are fixed numbers, so this catches an object added or left out before it
        // shows as a wrong page.
        QCOMPARE(objects.size(), 33);

        QElapsedTimer timer;
        timer.start();
        const Entries entries = read(pdfOf(objects), int(kShared + 3));
        // The limit is on time because a walk through all the claimed pages could still give the
        // right answer, just far too late.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        // Two pages come before the big tree, so the shared page, placed by its first occurrence,
        // has index 2. The last page follows all 2^23 and has index 2^23 + 2. The 42 is 842 - 800,
        // from the inherited box.
        QCOMPARE(entries,
                 (Entries{entry(0, 1, "second", 0, 42), entry(0, 2, "shared"), entry(0, int(kShared + 2), "last")}));
        // The renderer's count bounds them.
        QCOMPARE(read(pdfOf(objects), 3).back(), entry(0, 2, "last"));
    }

    void damagedFilesGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a PDF") << QByteArray("<html>an outline</html>");
        QTest::newRow("a header and noise") << QByteArray("%PDF-1.7\n") + QByteArray(500, '\x9c');
        // The trailer loses its /Root entry. The letter is taken out after the cross-reference
        // table, so the offsets still hold and the missing catalogue is what is tested.
        QTest::newRow("no catalogue")
            << pdfOf({"<< /Outlines 2 0 R >>", "<< /First 3 0 R >>"}).replace("/Root", "/Rot");
    }
    void damagedFilesGiveNothing()
    {
        QFETCH(QByteArray, bytes);
        // An exception leaving the reader would fail the row too, so damage has to be answered
        // with an empty list.
        QCOMPARE(read(bytes, 3), Entries{});
    }
};

QTEST_APPLESS_MAIN(TestOutlineReader)
#include "tst_outline_reader.moc"
