// The order a folder's files are stepped through in.
#include "core/files/natural_order.h"

#include <QtTest>
#include <algorithm>
#include <string>
#include <vector>

class TestNaturalOrder : public QObject
{
    Q_OBJECT
private slots:
    void pairs_data();
    void pairs();
    void sortsLikeAFileManager();
};

void TestNaturalOrder::pairs_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    // Compared as text, "1" comes before "2" and img10 would be first.
    QTest::newRow("number by value, not by text") << "img2" << "img10" << -1;
    QTest::newRow("case is ignored before the tie") << "Beta" << "alpha" << 1;
    QTest::newRow("names equal but for case: upper first") << "A.png" << "a.png" << -1;
    // 7 is less than 8, whatever the zeros. Only when the values are equal, as in the next row,
    // does the text decide, and "0" comes before "1".
    QTest::newRow("leading zeros: value first, then text") << "img007" << "img8" << -1;
    QTest::newRow("leading zeros tie on value") << "01" << "1" << -1;
    QTest::newRow("prefix sorts first") << "img" << "img1" << -1;
    QTest::newRow("digits before letters") << "1a" << "a" << -1;
    // Neither number fits a 64-bit integer, so the values have to be compared without converting
    // them to one.
    QTest::newRow("numbers longer than 64 bits") << "x99999999999999999999999" << "x100000000000000000000000" << -1;
    QTest::newRow("second number decides") << "v1.2.10" << "v1.2.9" << 1;
    QTest::newRow("same name") << "Report.PDF" << "Report.PDF" << 0;
    // The first byte of the accented letter is C3, which is above "z" only when bytes are compared
    // as unsigned.
    QTest::newRow("non-ASCII after ASCII") << QString::fromUtf8("\xc3\xa9t\xc3\xa9") << "zoo" << 1;
    QTest::newRow("empty first") << "" << "a" << -1;
}

void TestNaturalOrder::pairs()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    const std::string ua = a.toStdString(), ub = b.toStdString();
    // The result must be exactly -1, 0 or 1, and swapping the names must turn its sign. Sorting
    // relies on that symmetry.
    QCOMPARE(core::naturalCompare(ua, ub), expected);
    QCOMPARE(core::naturalCompare(ub, ua), -expected);
}

void TestNaturalOrder::sortsLikeAFileManager()
{
    std::vector<std::string> names{"img10.png", "IMG1.png", "img2.png", "img02.png", "photo.png", "Img1.png", "img1.png"};
    // std::sort may reorder names that compare equal, so the expected order holds only because the
    // comparison leaves no ties between different names, such as img02 and img2.
    std::sort(names.begin(), names.end(), core::naturalLess);
    const std::vector<std::string> expected{"IMG1.png", "Img1.png", "img1.png", "img02.png", "img2.png", "img10.png", "photo.png"};
    QCOMPARE(names, expected);
}

QTEST_APPLESS_MAIN(TestNaturalOrder)
#include "tst_natural_order.moc"
