// acmode-templates <dist folder>: one employee template per language file of <dist>/Languages.

#include "core/language/LanguageTexts.h"
#include "personnel/excel/PeopleWorkbook.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Wrong usage exits with 2, and a failed template exits with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: acmode-templates <dist folder>\n");
        return 2;
    }
    const QDir dist(QString::fromLocal8Bit(argv[1]));
    platform::setAppPath(dist.absolutePath());
    dist.mkpath(QStringLiteral("ACMode"));
    // Only the *.lng files directly in Languages are used. Each file's name without extension
    // names both the language and its workbook.
    const auto languages = QDir(dist.filePath(QStringLiteral("Languages"))).entryInfoList({QStringLiteral("*.lng")}, QDir::Files);
    for (const QFileInfo &file : languages) {
        // The language is set before each workbook is written, so each template is made with its
        // own language current.
        core::setCurrentLanguage(file.completeBaseName());
        const QString out = dist.filePath(QStringLiteral("ACMode/%1.xlsx").arg(file.completeBaseName()));
        QString error;
        if (!personnel::writePeopleTemplate(out, personnel::peopleSheetHeadings(QString()), error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(out), qPrintable(error));
            // The first failure stops the run; workbooks already written stay in ACMode.
            return 1;
        }
        std::printf("%s\n", qPrintable(out));
    }
    return 0;
}
