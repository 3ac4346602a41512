#pragma once

#include "personnel/enrol/FingerScanner.h"

#include <deque>
#include <memory>

namespace testsupport {

// A desktop scanner driven by the test: whether a finger lies on the sensor, the templates the
// next presses give (a template's first byte names the finger), and what was asked of it.
// Two templates match when their first bytes are equal.
struct FakeScannerState {
    bool attached = true;
    bool opens = true;
    bool fingerOn = false;
    std::deque<QByteArray> templates; // one per successful process(); none left: no template
    int opened = 0;
    int closed = 0;
    int processed = 0;
    int emptyReads = 0; // reads that found no finger: the lift between presses was seen
};

class FakeFingerScanner : public personnel::IFingerScanner {
public:
    explicit FakeFingerScanner(std::shared_ptr<FakeScannerState> state) : m_state(std::move(state)) {}

    bool findDevice() override { return m_state->attached; }
    bool openDevice() override
    {
        if (!m_state->attached || !m_state->opens)
            return false;
        ++m_state->opened;
        return true;
    }
    void closeDevice() override { ++m_state->closed; }
    bool takeImage() override
    {
        const bool on = m_state->attached && m_state->fingerOn;
        if (!on)
            ++m_state->emptyReads;
        return on;
    }
    QByteArray process(int) override
    {
        if (m_state->templates.empty())
            return {};
        ++m_state->processed;
        QByteArray t = m_state->templates.front();
        m_state->templates.pop_front();
        return t;
    }
    QImage lastImage() const override
    {
        QImage image(20, 26, QImage::Format_Grayscale8);
        image.fill(Qt::gray);
        return image;
    }
    bool match(const QByteArray &a, const QByteArray &b) override { return !a.isEmpty() && !b.isEmpty() && a[0] == b[0]; }
    int matchN(const QByteArray &probe, const std::vector<QByteArray> &templates) override
    {
        for (size_t i = 0; i < templates.size(); ++i)
            if (match(probe, templates[i]))
                return int(i);
        return -1;
    }

    // A 256-byte template whose first byte is `finger`, filled with `fill`.
    static QByteArray templateOf(char finger, char fill = '\x11')
    {
        QByteArray t(kTemplateBytes, fill);
        t[0] = finger;
        return t;
    }

private:
    std::shared_ptr<FakeScannerState> m_state;
};

} // namespace testsupport
