#pragma once

#include <QComboBox>
#include <QWidget>
#include <gtest/gtest.h>

namespace testsupport {

// The operator's choice in the main window's ribbon language list ("C_Language", items named in the
// current language, the file's name as their data): the window and its pages translate themselves as
// after a click.
inline void chooseLanguage(QWidget &mainWindow, const QString &language)
{
    auto *languages = mainWindow.findChild<QComboBox *>(QStringLiteral("C_Language"));
    ASSERT_NE(languages, nullptr);
    const int index = languages->findData(language);
    ASSERT_GE(index, 0) << language.toStdString();
    languages->setCurrentIndex(index);
    emit languages->activated(index);
}

} // namespace testsupport
