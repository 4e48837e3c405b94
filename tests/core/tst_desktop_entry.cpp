// The desktop entry offers Pellory for the files its viewers accept, and only for those.
#include "core/files/file_kinds.h"

#include <QtTest>

#include <QMimeDatabase>
#include <QSet>

namespace {

QStringList entryMimeTypes()
{
    QFile file(QFINDTESTDATA("../../packaging/app.pellory.Pellory.desktop"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1String("MimeType=")))
            return line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return {};
}

// The Excel dialog lists .xls only to say that such files cannot be read; no desktop should offer it.
QSet<QString> openedExtensions()
{
    QSet<QString> out;
    for (core::DocumentKind kind : core::kAllDocumentKinds)
        for (std::string_view ext : core::acceptedExtensions(kind))
            if (ext != "xls")
                out.insert(QString::fromLatin1(ext.data(), qsizetype(ext.size())));
    return out;
}

} // namespace

class TestDesktopEntry : public QObject
{
    Q_OBJECT

private slots:
    void everyOpenedExtensionIsOffered_data();
    void everyOpenedExtensionIsOffered();
    void everyOfferedTypeIsOpened();
};

void TestDesktopEntry::everyOpenedExtensionIsOffered_data()
{
    QTest::addColumn<QString>("extension");
    QStringList extensions = openedExtensions().values();
    extensions.sort();
    for (const QString &ext : extensions)
        QTest::newRow(qPrintable(ext)) << ext;
}

void TestDesktopEntry::everyOpenedExtensionIsOffered()
{
    QFETCH(QString, extension);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
    QVERIFY2(!type.isDefault(), "the MIME database knows no type for it");
    QVERIFY2(entryMimeTypes().contains(type.name()), qPrintable(type.name() + QStringLiteral(" is not in MimeType=")));
}

void TestDesktopEntry::everyOfferedTypeIsOpened()
{
    const QStringList offered = entryMimeTypes();
    QVERIFY(!offered.isEmpty());
    const QSet<QString> opened = openedExtensions();
    const QMimeDatabase db;
    auto hasOpenedSuffix = [&](const QMimeType &type) {
        for (const QString &suffix : type.suffixes())
            if (opened.contains(suffix))
                return true;
        return false;
    };
    for (const QString &name : offered) {
        const QMimeType type = db.mimeTypeForName(name);
        QVERIFY2(type.isValid(), qPrintable(name + QStringLiteral(" is no known MIME type")));
        // Aliases work on some desktops only.
        QCOMPARE(type.name(), name);
        // A type sniffed from content (Vorbis in Ogg) counts through its parent (Ogg audio).
        bool covered = hasOpenedSuffix(type);
        for (const QString &parent : type.parentMimeTypes())
            covered = covered || (offered.contains(parent) && hasOpenedSuffix(db.mimeTypeForName(parent)));
        QVERIFY2(covered, qPrintable(name + QStringLiteral(" is offered but no viewer opens its files")));
    }
}

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktop_entry.moc"
