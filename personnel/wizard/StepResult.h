#pragma once

#include <QString>

namespace personnel {

// The company details of the wizard's first step, written into BasePara by the database step.
struct TCompanyInfo {
    QString Company;
    QString Contacts;
    QString Address;
    QString Country;
    QString Telephone;
    QString Email;
    QString Website;
};

// What a wizard page tells the frame: whether Next may go on, whether the chosen database already
// holds data (the wizard then ends), the refusal text, and the company details of step 1.
struct TStepResult {
    bool CanNext = false;
    bool HasData = false;
    QString Message;
    TCompanyInfo Company;

    // Before a page's PrepareStep: both flags off, no message; the company stays.
    void clear()
    {
        CanNext = false;
        HasData = false;
        Message.clear();
    }
};

} // namespace personnel
