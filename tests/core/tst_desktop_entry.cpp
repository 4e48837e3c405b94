// The desktop entry offers Pellory for the content types that open, and only for those.
#include "desktop_entry_file.h"
#include "core/files/content_types.h"

#include <QtTest>

#include <QMimeDatabase>
#include <QSet>

namespace {

QStringList offeredTypes()
{
    QStringList out;
    // Rows that open but are not marked as offered are left out, so listing one of them in the
    // entry fails the test.
    for (const core::ContentTypeRow &row : core::contentTypeRows())
        if (row.offer == core::DesktopOffer::Offered)
            out << QString::fromLatin1(row.mimeType.data(), qsizetype(row.mimeType.size()));
    return out;
}

} // namespace

class TestDesktopEntry : public QObject
{
    Q_OBJECT

private slots:
    void listsExactlyTheOfferedTypes();
    void everyRowIsReachable_data();
    void everyRowIsReachable();
};

void TestDesktopEntry::listsExactlyTheOfferedTypes()
{
    const QStringList listed = entryMimeTypes();
    QVERIFY(!listed.isEmpty());
    const QSet<QString> entry(listed.begin(), listed.end());
    const QStringList offered = offeredTypes();
    const QSet<QString> table(offered.begin(), offered.end());
    // A set drops duplicates, so it is smaller than the list when a type is repeated.
    QVERIFY2(entry.size() == listed.size(), "a type is listed twice");
    // The difference is checked in both directions, so the message names the types that are wrong
    // on either side.
    QVERIFY2((entry - table).isEmpty(),
             qPrintable(QStringList((entry - table).values()).join(u' ') + " listed, but nothing opens it"));
    QVERIFY2((table - entry).isEmpty(),
             qPrintable(QStringList((table - entry).values()).join(u' ') + " opens, but is not listed"));
}

void TestDesktopEntry::everyRowIsReachable_data()
{
    QTest::addColumn<int>("index");
    const auto rows = core::contentTypeRows();
    for (size_t i = 0; i < rows.size(); ++i)
        QTest::newRow(std::string(rows[i].mimeType).c_str()) << int(i);
}

// A row names a type the database knows by that very name (desktops match aliases unevenly),
// and no earlier row takes its files first.
void TestDesktopEntry::everyRowIsReachable()
{
    QFETCH(int, index);
    const auto rows = core::contentTypeRows();
    const QMimeDatabase db;
    const QString name = QString::fromLatin1(rows[index].mimeType.data(), qsizetype(rows[index].mimeType.size()));
    const QMimeType type = db.mimeTypeForName(name);
    QVERIFY2(type.isValid(), "the MIME database does not know it");
    // Looking up an alias succeeds but returns the type under its main name, so a row that uses an
    // alias fails here.
    QCOMPARE(type.name(), name);
    for (int earlier = 0; earlier < index; ++earlier) {
        const QString before =
            QString::fromLatin1(rows[earlier].mimeType.data(), qsizetype(rows[earlier].mimeType.size()));
        // inherits() is true for the type itself as well as for its ancestors, so a repeated row
        // fails too. For example, text/markdown derives from text/plain, so its row would have to
        // stand before a text/plain row.
        QVERIFY2(!type.inherits(before), qPrintable(before + " comes first and takes its files"));
    }
}

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktop_entry.moc"
