#include "support/FormCatalog.h"

#include "core/forms/FrmInfo.h"
#include "core/forms/FrmProcess.h"
#include "core/forms/FrmSure.h"

namespace testsupport {

namespace {

template <typename Form>
CatalogForm form(const char *name)
{
    return {name, [] { return std::unique_ptr<QWidget>(new Form()); }};
}

} // namespace

const std::vector<CatalogForm> &translatableForms()
{
    static const std::vector<CatalogForm> forms = {
        form<core::TFrmInfo>("TFrmInfo"),
        form<core::TFrmSure>("TFrmSure"),
        form<core::TFrmProcess>("TFrmProcess"),
    };
    return forms;
}

} // namespace testsupport
