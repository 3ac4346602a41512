#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

// Every window that translates itself from the language files, made without being shown.
// The language-key test translates each and checks that both shipped language files hold every
// key it asked for: a new dialog is added here.
struct CatalogForm {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
    // How the window translates itself; empty: TranslateForm (a dialog).
    std::function<void(QWidget *)> translate = {};
};
const std::vector<CatalogForm> &translatableForms();

} // namespace testsupport
