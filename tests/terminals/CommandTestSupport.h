#pragma once

// What the command tests share: a report that records progress lines, and the ways to reach a
// simulated terminal. Download suites are parameterised by the way, so that a link (TCP, serial)
// joins them as one more entry of exchangerKinds().

#include "support/simterminal/SimDirectExchanger.h"
#include "terminals/commands/CommandContext.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace commandtest {

class RecordingReport : public terminals::ICommandReport {
public:
    void line(const QString &memoLine) override { lines << memoLine; }
    void gaugeStart(int maximum) override { gaugeMax = maximum; gauge = 0; }
    void gaugeAdvance(int steps) override { gauge += steps; }
    bool stopRequested() override { return stopAfterBatches >= 0 && ++batchesAsked > stopAfterBatches; }

    bool hasLineEndingWith(const QString &text) const
    {
        for (const QString &l : lines)
            if (l.endsWith(text))
                return true;
        return false;
    }

    QStringList lines;
    int gaugeMax = -1;
    int gauge = 0;
    int stopAfterBatches = -1; // >= 0: Stop is seen after that many batches
    int batchesAsked = 0;
};

// A way to reach a simulated terminal with the program's exchange interface.
struct ExchangerKind {
    std::string name;
    std::function<std::unique_ptr<terminals::IPacketExchanger>(std::shared_ptr<simterminal::SimTerminal>)> make;
};

inline void PrintTo(const ExchangerKind &kind, std::ostream *os) { *os << kind.name; }

inline std::vector<ExchangerKind> exchangerKinds()
{
    return {
        {"Direct",
         [](std::shared_ptr<simterminal::SimTerminal> t) -> std::unique_ptr<terminals::IPacketExchanger> {
             return std::make_unique<simterminal::SimDirectExchanger>(std::move(t));
         }},
    };
}

inline std::string exchangerKindName(const ::testing::TestParamInfo<ExchangerKind> &info) { return info.param.name; }

} // namespace commandtest
