#pragma once

#include <QByteArray>
#include <QImage>
#include <functional>
#include <memory>
#include <vector>

namespace personnel {

// The desktop fingerprint scanner with the calls the enrolment makes. Templates are 256 bytes, of
// which the terminals use the first 169.
class IFingerScanner {
public:
    static constexpr int kTemplateBytes = 256;

    virtual ~IFingerScanner() = default;
    virtual bool findDevice() = 0;  // a scanner is attached
    virtual bool openDevice() = 0;  // false: it cannot be opened
    virtual void openLed() {}
    virtual void closeLed() {}
    virtual void closeDevice() {}
    // True when a finger lies on the sensor and an image was taken.
    virtual bool takeImage() = 0;
    // The template of the last image; empty when none could be made.
    virtual QByteArray process(int quality) = 0;
    virtual QImage lastImage() const = 0;
    virtual bool match(const QByteArray &a, const QByteArray &b) = 0;
    // The index of the first of `templates` that matches, or -1.
    virtual int matchN(const QByteArray &probe, const std::vector<QByteArray> &templates) = 0;
};

// The shipped scanner: none is attached.
class NoFingerScanner : public IFingerScanner {
public:
    bool findDevice() override { return false; }
    bool openDevice() override { return false; }
    bool takeImage() override { return false; }
    QByteArray process(int) override { return {}; }
    QImage lastImage() const override { return {}; }
    bool match(const QByteArray &, const QByteArray &) override { return false; }
    int matchN(const QByteArray &, const std::vector<QByteArray> &) override { return -1; }
};

using FingerScannerFactory = std::function<std::unique_ptr<IFingerScanner>()>;

// The scanner the editor opens; NoFingerScanner unless a factory was set (tests set a fake).
std::unique_ptr<IFingerScanner> MakeFingerScanner();
void SetFingerScannerFactory(FingerScannerFactory factory); // nullptr restores the shipped one

} // namespace personnel
