// Page boxes and turns read from PDF files, and the mapping from user space to the displayed page.
#include "core/pdf/page_frame.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace core::pdf;

namespace core::pdf {
// QCOMPARE finds this overload through argument-dependent lookup, so it has to sit in the
// namespace of PageFrame. The returned buffer comes from QTest::toString and is freed by QtTest
// after the failure message is printed.
char *toString(const PageFrame &frame)
{
    return QTest::toString(QStringLiteral("box (%1, %2, %3 x %4), %5 quarter turns")
                               .arg(frame.box.x)
                               .arg(frame.box.y)
                               .arg(frame.box.width)
                               .arg(frame.box.height)
                               .arg(frame.quarterTurns));
}
} // namespace core::pdf

// addColumn and QFETCH need these types known to the meta-type system, and the macro has to stand
// outside any namespace. Frames needs no line of its own, as Qt handles a QList of a declared
// type.
Q_DECLARE_METATYPE(RectF)
Q_DECLARE_METATYPE(PageFrame)

namespace {

using Frames = QList<PageFrame>;

bool near(double a, double b) { return std::abs(a - b) <= 1e-9; }
bool near(PointF a, PointF b) { return near(a.x, b.x) && near(a.y, b.y); }
bool near(const RectF &a, const RectF &b)
{
    return near(a.x, b.x) && near(a.y, b.y) && near(a.width, b.width) && near(a.height, b.height);
}

// A PDF with a correct cross-reference table; objects are numbered from 1, the first being the
// catalogue.
QByteArray pdfOf(const QList<QByteArray> &objects)
{
    // The header is nine bytes long, so object 1 starts at offset 9. One of the unreadable-file
    // rows strips exactly these nine bytes.
    QByteArray out = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so the offset points at the first digit of "1 0
        // obj".
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Entries have a fixed length of 20 bytes: offset 9 becomes "0000000009", and the space before
    // the newline completes the two-byte line ending.
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// A catalogue, one /Pages node carrying `inherited`, and one page per entry of `pages`.
QByteArray pagesPdf(const QList<QByteArray> &pages, const QByteArray &inherited = {})
{
    // Slot 2 stays empty until the loop has collected the references to the pages.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", {}};
    QByteArray kids;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // Objects 1 and 2 are the catalogue and the root node, so page i is object i + 3.
        kids += QByteArray::number(i + 3) + " 0 R ";
        objects << "<< /Type /Page /Parent 2 0 R " + pages[i] + " >>";
    }
    // Some rows edit the root count by searching for the text "/Count 3", so the spelling here
    // matters to them.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " " +
                 inherited + " >>";
    return pdfOf(objects);
}

// `levels` /Pages nodes each listing the next one twice, above `leaf`: 2^levels paths.
QByteArray sharedTreePdf(int levels, const QByteArray &leaf)
{
    // Level n is object n + 2 and lists object n + 3. With 40 levels the nodes are objects 2 to 41
    // and the leaf is object 42. The nodes carry no /Count.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    for (int level = 0; level < levels; ++level) {
        const QByteArray next = QByteArray::number(level + 3) + " 0 R ";
        objects << "<< /Type /Pages /Kids [" + next + next + "] >>";
    }
    objects << leaf;
    return pdfOf(objects);
}

// A chain of `depth` /Pages nodes with one page at its end.
QByteArray deepTreePdf(int depth)
{
    // Level n is object n + 2, its parent n + 1 and its only kid n + 3. The root gets no /Parent,
    // and the page ends up as object depth + 2.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    for (int level = 0; level < depth; ++level) {
        const QByteArray parent = level == 0 ? QByteArray() : "/Parent " + QByteArray::number(level + 1) + " 0 R ";
        objects << "<< /Type /Pages " + parent + "/Kids [" + QByteArray::number(level + 3) + " 0 R] /Count 1 >>";
    }
    objects << "<< /Type /Page /Parent " + QByteArray::number(depth + 1) + " 0 R /MediaBox [0 0 10 20] >>";
    return pdfOf(objects);
}

// The frame expected wherever a page has no usable media box.
constexpr RectF kLetter{0, 0, 612, 792};

// `turns` counts clockwise quarter turns, from 0 to 3.
PageFrame frame(RectF box, int turns = 0) { return PageFrame{box, turns}; }

// Copies the result into a QList so that QCOMPARE can report the first differing frame through
// toString. The default limit of 100 also decides how many frames the shared-subtree row expects.
Frames read(const QString &path, std::size_t maxPages = 100)
{
    const auto frames = readPageFrames(path.toStdString(), maxPages);
    return Frames(frames.begin(), frames.end());
}

} // namespace

// Checks page frames in two ways: their coordinate mapping by pure arithmetic, and their reading
// from small PDFs built in memory. The reading tests pass their bytes through write() into the
// shared temporary directory and then through read(), comparing the outcome with the expected list
// of frames. Unusable input is expected to give an empty list. Tests reuse file names, so each one
// has to write its file before reading it; none depends on what another left behind.
class TestPageFrame : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Replaces a file of the same name from an earlier row. The QFile is closed when the function
    // returns, so the bytes are flushed before the caller reads the path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        // Aborts the run, because an absent or short fixture could otherwise pass in the tests
        // that expect no frames.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write a fixture file");
        return file.fileName();
    }

private slots:
    void mapsUserSpaceToTheDisplayedPage_data()
    {
        QTest::addColumn<PageFrame>("frame");
        QTest::addColumn<RectF>("user"); // left, bottom, width, height
        QTest::addColumn<RectF>("page"); // left, top, width, height

        const RectF crop{100, 50, 400, 650}; // media [0 0 612 792], crop [100 50 500 700]
        const RectF text{203.1, 400, 62.8, 28.7};
        // User space grows upwards and the page downwards, so the top is measured from the upper
        // edges: 700 - (400 + 28.7) = 271.3. The left is 203.1 - 100 = 103.1.
        QTest::newRow("crop box, upright") << frame(crop, 0) << text << RectF{103.1, 271.3, 62.8, 28.7};
        // A clockwise quarter turns height above the box's bottom into distance from the left, 400
        // - 50 = 350, and the left offset of 103.1 into the top. Width and height swap.
        QTest::newRow("crop box, a quarter") << frame(crop, 1) << text << RectF{350, 103.1, 28.7, 62.8};
        // Both axes are reversed relative to the upright page: left is 500 - 265.9 = 234.1 and top
        // is 400 - 50 = 350.
        QTest::newRow("crop box, half") << frame(crop, 2) << text << RectF{234.1, 350, 62.8, 28.7};
        // Left is 700 - 428.7 = 271.3 and top is 500 - 265.9 = 234.1, with the sides swapped
        // again.
        QTest::newRow("crop box, three quarters") << frame(crop, 3) << text << RectF{271.3, 234.1, 28.7, 62.8};
        // A negative origin is subtracted like any other: 203.1 + 100 = 303.1 from the left, and
        // 822 - 428.7 = 393.3 from the top.
        QTest::newRow("media box off the origin")
            << frame(RectF{-100, 30, 612, 792}) << text << RectF{303.1, 393.3, 62.8, 28.7};
        QTest::newRow("whole box, a quarter") << frame(crop, 1) << crop << RectF{0, 0, 650, 400};
    }
    void mapsUserSpaceToTheDisplayedPage()
    {
        QFETCH(PageFrame, frame);
        QFETCH(RectF, user);
        QFETCH(RectF, page);
        const RectF mapped = frame.toPage(user);
        QVERIFY2(near(mapped, page), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                     .arg(mapped.x)
                                                     .arg(mapped.y)
                                                     .arg(mapped.width)
                                                     .arg(mapped.height)));
        // Every corner comes back, and the displayed page holds the whole box.
        for (const PointF corner : {PointF{user.x, user.y}, PointF{user.right(), user.bottom()},
                                    PointF{user.x, user.bottom()}, PointF{user.right(), user.y}})
            QVERIFY(near(frame.toUser(frame.toPage(corner)), corner));
        // For odd turns the displayed size has the box's sides swapped, so a 400 x 650 box shows
        // as 650 x 400 and still starts at the origin.
        const SizeF size = frame.displayedSize();
        const RectF whole = frame.toPage(frame.box);
        QVERIFY(near(whole, RectF{0, 0, size.width, size.height}));
    }

    void readsTheBoxesAndTurnOfEveryPage_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<Frames>("frames");

        // PDF boxes give two corners while RectF holds a size, so [100 50 500 700] becomes 400 x
        // 650. A turn of -90 is the same as 270, three quarters.
        QTest::newRow("media and crop box, turns")
            << pagesPdf({"/MediaBox [0 0 612 792]", "/MediaBox [0 0 612 792] /CropBox [100 50 500 700] /Rotate 90",
                         "/MediaBox [-100 30 512 822] /Rotate 180", "/MediaBox [0 0 595.5 842.25] /Rotate -90"})
            << Frames{frame(kLetter), frame({100, 50, 400, 650}, 1), frame({-100, 30, 612, 792}, 2),
                      frame({0, 0, 595.5, 842.25}, 3)};
        QTest::newRow("corners in any order") << pagesPdf({"/MediaBox [612 792 0 0] /CropBox [500 50 100 700]"})
                                              << Frames{frame({100, 50, 400, 650})};
        // The first page takes both values from the root. The second adds a crop box inside the
        // inherited media box. The third overrides both, and its explicit /Rotate 0 has to win
        // over the inherited 270.
        QTest::newRow("inherited from the page tree")
            << pagesPdf({"", "/CropBox [10 10 110 210]", "/MediaBox [0 0 300 300] /Rotate 0"},
                        "/MediaBox [0 0 200 400] /Rotate 270")
            << Frames{frame({0, 0, 200, 400}, 3), frame({10, 10, 100, 200}, 3), frame({0, 0, 300, 300}, 0)};
        // The overlap runs from 100 to 200 across and from 0 to 150 upwards, hence 100 x 150.
        QTest::newRow("crop box cut by the media box")
            << pagesPdf({"/MediaBox [0 0 200 200] /CropBox [100 -50 300 150]"}) << Frames{frame({100, 0, 100, 150})};
        // With no overlap at all the crop box is ignored and the media box stands.
        QTest::newRow("crop box outside the media box")
            << pagesPdf({"/MediaBox [0 0 200 200] /CropBox [300 300 400 400]"}) << Frames{frame({0, 0, 200, 200})};
        // The first nine pages lack a usable media box and become Letter; a side of 100000000 is
        // refused although it is a well-formed number. Object 9 is itself a page dictionary, not
        // an array. The last two have unusable crop boxes, one with five values and one of zero
        // width, and keep their media box.
        QTest::newRow("unreadable boxes fall back, page by page")
            << pagesPdf({"", "/MediaBox [0 0 0 792]", "/MediaBox [0 0 612]", "/MediaBox [0 0 612 792 5]",
                         "/MediaBox [0 0 /A 792]", "/MediaBox (0 0 612 792)", "/MediaBox [0 0 612 1e9]",
                         "/MediaBox [0 0 612 100000000]", "/MediaBox 9 0 R",
                         "/MediaBox [0 0 100 100] /CropBox [0 0 50 50 50]",
                         "/MediaBox [0 0 100 100] /CropBox [20 20 20 80]"})
            << Frames(9, frame(kLetter)) + Frames(2, frame({0, 0, 100, 100}));
        // Whole turns drop out and the rest is cut to full quarters towards zero: 450 leaves 90
        // and gives 1, 179.9 gives 1, and -45.9 gives 0 rather than 3. 3000000000 does not fit in
        // 32 bits; it leaves 120 and so gives 1.
        QTest::newRow("turns that are not quarters")
            << pagesPdf({"/Rotate 45", "/Rotate 450", "/Rotate -450", "/Rotate -720", "/Rotate 90.0", "/Rotate 179.9",
                         "/Rotate -45.9", "/Rotate /R90", "/Rotate 3000000000", "/Rotate 9000000000000000000"})
            << Frames{frame(kLetter, 0), frame(kLetter, 1), frame(kLetter, 3), frame(kLetter, 0), frame(kLetter, 1),
                      frame(kLetter, 1), frame(kLetter, 0), frame(kLetter, 0), frame(kLetter, 1), frame(kLetter, 0)};
        QTest::newRow("no pages") << pagesPdf({}) << Frames{};
        const QByteArray three = pagesPdf({"/MediaBox [0 0 10 10]", "/MediaBox [0 0 20 20]", "/MediaBox [0 0 30 30]"});
        const Frames threeFrames{frame({0, 0, 10, 10}), frame({0, 0, 20, 20}), frame({0, 0, 30, 30})};
        // The new count has as many digits as the old one, so the offsets in the cross-reference
        // table still hold.
        QTest::newRow("root count caps the pages")
            << QByteArray(three).replace("/Count 3", "/Count 2") << threeFrames.mid(0, 2);
        // The count is only an upper bound and adds no pages.
        QTest::newRow("root count beyond the pages")
            << QByteArray(three).replace("/Count 3", "/Count 9") << threeFrames;
        // A negative count sets no cap.
        QTest::newRow("root count negative") << QByteArray(three).replace("/Count 3", "/Count -1") << threeFrames;
        // A page in the place of the root node is read as a tree of one page.
        QTest::newRow("catalogue pointing at a page")
            << pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Page /MediaBox [0 0 10 10] /Rotate 90 >>"})
            << Frames{frame({0, 0, 10, 10}, 1)};
        // Nested nodes, one of which lists the root again: each page once, in order, inheriting
        // along the way down.
        QTest::newRow("nested tree with a loop")
            << pdfOf({"<< /Type /Catalog /Pages 2 0 R >>",
                      "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /Rotate 90 >>",
                      "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 2 0 R] /Count 1 /MediaBox [0 0 50 60] >>",
                      "<< /Type /Page /Parent 3 0 R >>", "<< /Type /Page /Parent 2 0 R /Rotate 180 >>"})
            << Frames{frame({0, 0, 50, 60}, 1), frame(kLetter, 2)};
        // Repeated kids are read again each time. Node 3 gives page 4 twice with its own box; the
        // root then lists page 4 directly, which gives Letter although the page's /Parent names
        // node 3. Inheritance thus follows the path walked, not /Parent.
        QTest::newRow("page and subtree listed twice")
            << pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R] >>",
                      "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 4 0 R] /MediaBox [0 0 50 60] >>",
                      "<< /Type /Page /Parent 3 0 R >>"})
            << Frames{frame({0, 0, 50, 60}), frame({0, 0, 50, 60}), frame(kLetter), frame({0, 0, 50, 60}),
                      frame({0, 0, 50, 60})};
        // There are 2^40 paths and no page to fill the limit, so this finishes only if the reader
        // avoids walking every path.
        QTest::newRow("shared subtrees without pages")
            << sharedTreePdf(40, "<< /Type /Pages /Kids [] >>") << Frames{};
        // Here the limit of 100 ends the walk, as each path yields the same page again.
        QTest::newRow("shared subtrees with a page") << sharedTreePdf(40, "<< /Type /Page >>") << Frames(100, frame(kLetter));
        // With the next row this pins the depth bound: a page below 1024 nested nodes is found,
        // below 1025 it is dropped without an error.
        QTest::newRow("deepest tree read") << deepTreePdf(1024) << Frames{frame({0, 0, 10, 20})};
        QTest::newRow("tree a level deeper") << deepTreePdf(1025) << Frames{};
    }
    void readsTheBoxesAndTurnOfEveryPage()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(Frames, frames);
        const QString path = write("page.pdf", pdf);
        QCOMPARE(read(path), frames);
        // The span only views `pdf`, which outlives the call. Reading from memory has to give the
        // same frames as reading the file.
        const std::span bytes(reinterpret_cast<const std::uint8_t *>(pdf.constData()), std::size_t(pdf.size()));
        QVERIFY(readPageFramesFromBytes(bytes, 100) == readPageFrames(path.toStdString(), 100));
    }

    void stopsAtTheLimit()
    {
        // The root count is 10, so the cut to three pages comes from the limit argument alone.
        const QString path = write("many.pdf", pagesPdf(QList<QByteArray>(10, "/MediaBox [0 0 10 10]")));
        QCOMPARE(read(path, 3), Frames(3, frame({0, 0, 10, 10})));
        QCOMPARE(read(path, 0), Frames{});
    }

    void unreadableFilesGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray pdf = pagesPdf({"/MediaBox [0 0 10 10]", "/MediaBox [0 0 20 20]"});
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("just some words\n").repeated(200);
        QTest::newRow("objects without a header") << pdf.mid(9);
        // The ten bytes before "2 0 obj" are ">>" and the endobj line, so the catalogue's
        // dictionary is left unclosed.
        QTest::newRow("cut in the first object") << pdf.left(pdf.indexOf("2 0 obj") - 10);
        QTest::newRow("header only") << QByteArray("%PDF-1.7\n");
    }
    void unreadableFilesGiveNothing()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(read(write("bad.pdf", bytes)), Frames{});
    }

    // Relies on no test writing a file of this name.
    void missingFileGivesNothing() { QCOMPARE(read(dir.filePath("absent.pdf")), Frames{}); }

    // A damaged or missing cross-reference table is rebuilt from the objects; without a trailer
    // there is no catalogue to start from.
    void truncatedFileIsRebuiltWhileItHasItsTrailer()
    {
        const QByteArray pdf = pagesPdf({"/MediaBox [0 0 10 10]", "/MediaBox [0 0 20 20]"});
        const Frames whole{frame({0, 0, 10, 10}), frame({0, 0, 20, 20})};
        const QByteArray trailer = pdf.mid(pdf.indexOf("trailer"));
        // The table and trailer are complete here; only the startxref pointer to them is gone.
        QCOMPARE(read(write("cut.pdf", pdf.left(pdf.indexOf("startxref")))), whole);
        // Twenty bytes from "xref" end inside the table's first entry, so all objects survive but
        // the trailer does not.
        QCOMPARE(read(write("cut.pdf", pdf.left(pdf.indexOf("xref") + 20))), Frames{});
        // The table is removed and the trailer dictionary follows the objects directly, which is
        // enough to find the catalogue.
        QCOMPARE(read(write("cut.pdf", pdf.left(pdf.indexOf("xref")) + trailer.left(trailer.indexOf("startxref")))),
                 whole);
    }
};

// Sets up a QCoreApplication without a GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestPageFrame)
#include "tst_page_frame.moc"
