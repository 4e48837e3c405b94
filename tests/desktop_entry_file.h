#pragma once
// The MIME types that the shipped desktop entry lists, read from its source file.
#include <QFile>
#include <QStringList>
#include <QtTest>

inline QStringList entryMimeTypes()
{
    QFile file(QFINDTESTDATA("../packaging/app.pellory.Pellory.desktop"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1String("MimeType=")))
            return line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return {};
}
