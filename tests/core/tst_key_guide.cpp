// The one list of keys and the texts made from it: the terminal help, the manual pages and the
// README section.
#include "core/guide/key_guide.h"
#include "core/guide/usage_text.h"

#include <QtTest>

class TestKeyGuide : public QObject
{
    Q_OBJECT
private slots:
    void everyEntryReachesEveryText();
    void helpKeepsToTheTerminalWidth();
    void roffEscape_data();
    void roffEscape();
    void manualPagesNameTheirProgram();
};

namespace {
// The second group ends in words instead of a suffix, so the manual page check below can see how
// such an ending is joined to the suffix before it.
const std::vector<core::FileTypeGroup> kTypes{{"PDF", {".pdf"}}, {"Text", {".txt", "and other plain text"}}};
QString q(const std::string &s) { return QString::fromStdString(s); }
// A string_view need not end in a zero byte, so its size is passed along with its data.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
} // namespace

void TestKeyGuide::everyEntryReachesEveryText()
{
    const QString help = q(core::usageText(kTypes));
    const QString markdown = q(core::keyGuideMarkdown());
    const QString roff = q(core::manualPage("pellory", "1.0", kTypes));
    // The terminal text wraps actions, so words are looked for one at a time there.
    const auto wordsIn = [](const QString &action, QString text) {
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        for (const QString &word : action.split(QLatin1Char(' ')))
            if (!text.contains(word))
                return false;
        return true;
    };
    for (const core::KeyGroup &group : core::keyGuide()) {
        QVERIFY(!group.entries.empty());
        QVERIFY2(help.contains(q(group.title) + QLatin1Char(':')), group.title.data());
        for (const core::KeyEntry &entry : group.entries) {
            QVERIFY2(help.contains(q(entry.keys)), entry.keys.data());
            QVERIFY2(wordsIn(q(entry.action), help), entry.action.data());
            // Keys and action go into one call of arg(), which fills both places in a single pass.
            // With two chained calls, a "%2" inside the keys would be taken for the second place.
            QVERIFY2(markdown.contains(QStringLiteral("| %1 | %2 |").arg(q(entry.keys), q(entry.action))), entry.keys.data());
            // The page must hold the keys in their escaped form, as one unbroken piece: unlike the
            // terminal text, it may not wrap inside them.
            QVERIFY2(roff.contains(q(core::roffEscape(entry.keys))), entry.keys.data());
            QVERIFY2(roff.contains(q(core::roffEscape(entry.action))), entry.action.data());
        }
    }
}

void TestKeyGuide::helpKeepsToTheTerminalWidth()
{
    // 60 columns force breaks where 80 still fit, so a width fixed inside the text maker would
    // fail the second round.
    for (const std::size_t width : {80u, 60u}) {
        const QStringList lines = q(core::keyGuideText(width)).split(QLatin1Char('\n'));
        for (const QString &line : lines)
            QVERIFY2(std::size_t(line.size()) <= width, qPrintable(line));
    }
}

void TestKeyGuide::roffEscape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("roff");
    QTest::newRow("plain") << "scroll" << "scroll";
    // roff may print a bare "-" as a typographic hyphen. "\-" stays a minus sign, so an option
    // copied from the page still works.
    QTest::newRow("dashes are literal") << "--help, tab-separated" << "\\-\\-help, tab\\-separated";
    // A backslash starts an escape in roff, and "\e" is the one that prints a backslash.
    QTest::newRow("backslash") << "a\\b" << "a\\eb";
    // A line starting with a dot is read as a request and not printed. "\&" has no width but takes
    // the first place on the line, so the dot is plain text.
    QTest::newRow("leading dot is no request") << ".xlsx" << "\\&.xlsx";
    // The apostrophe is roff's second control character and needs the same guard.
    QTest::newRow("leading quote is no request") << "'x" << "\\&'x";
}

void TestKeyGuide::roffEscape()
{
    QFETCH(QString, text);
    QFETCH(QString, roff);
    QCOMPARE(q(core::roffEscape(text.toStdString())), roff);
}

void TestKeyGuide::manualPagesNameTheirProgram()
{
    const QString app = q(core::manualPage("pellory", "1.2.3", kTypes));
    QVERIFY(app.startsWith(QStringLiteral(".TH PELLORY 1 ")));
    QVERIFY(app.contains(QStringLiteral(".SH KEYS")) && app.contains(QStringLiteral(".SH FILE TYPES")));
    // The group's name is set bold on a line of its own. The list below it starts with a dot and
    // so needs "\&", and its closing words follow after a space, with no comma.
    QVERIFY(app.contains(QStringLiteral(".B Text\n\\&.txt and other plain text\n")));
    // The file types can be left out, as here for the dump tool's page.
    const QString dump = q(core::manualPage("pellory-dump", "1.2.3"));
    // The name in the title line is upper-cased with its hyphen unescaped, while the option
    // checked next has both dashes escaped.
    QVERIFY(dump.startsWith(QStringLiteral(".TH PELLORY-DUMP 1 ")));
    QVERIFY(dump.contains(QStringLiteral("\\-\\-sheet NAME")));
    // An unknown program name gives an empty text, not a page with gaps.
    QVERIFY(core::manualPage("other", "1").empty());
    // No line may start a request by accident: every line is a request or plain text.
    for (const QString &page : {app, dump})
        for (const QString &line : page.split(QLatin1Char('\n')))
            QVERIFY2(!line.startsWith(QLatin1Char('\'')), qPrintable(line));
}

// No application object is made, so nothing tested here may depend on one. The .moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestKeyGuide)
#include "tst_key_guide.moc"
