/*
 * Keeps one program-wide scanner factory; MakeFingerScanner uses it when set.
 */
#include "personnel/enrol/FingerScanner.h"

namespace personnel {

namespace {
FingerScannerFactory &factory()
{
    static FingerScannerFactory f;
    return f;
}
} // namespace

std::unique_ptr<IFingerScanner> MakeFingerScanner()
{
    // An empty factory, as after setting nullptr, gives NoFingerScanner.
    if (factory())
        return factory()();
    return std::make_unique<NoFingerScanner>();
}

void SetFingerScannerFactory(FingerScannerFactory f)
{
    factory() = std::move(f);
}

} // namespace personnel
