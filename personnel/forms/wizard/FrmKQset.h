#pragma once

#include "personnel/forms/wizard/FrmGuideMode.h"

namespace personnel {

class TAttParamsPage;

// Step 5: the attendance rules and the statistic items' rounding, the parameter page in its
// wizard form. Next stores the shown item's rule and the rules into BasePara.
class TFrmKQset : public TFrmGuideMode {
    Q_OBJECT
public:
    explicit TFrmKQset(QWidget *parent);

    void PrepareStep() override;
    void ApplyStep() override;

    TAttParamsPage *params() const { return m_params; }

private:
    TAttParamsPage *m_params;
};

} // namespace personnel
