// The work queue under the job runner and the download's store: tasks from several threads run on
// its own thread one at a time in the order they were posted, and its end lets the posted ones run.

#include "core/jobs/WorkQueue.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <thread>
#include <vector>

using namespace core;

namespace {

TEST(WorkQueue, RunsTasksOneAtATimeInPostedOrderOnItsOwnThread)
{
    std::vector<int> ran;
    QThread *ranOn = nullptr;
    int running = 0;
    bool overlapped = false;
    {
        WorkQueue queue(QStringLiteral("queue-test"));
        QSemaphore gate;
        queue.post([&gate] { gate.acquire(); }); // the rest queue up behind it
        for (int i = 0; i < 200; ++i)
            queue.post([&, i] {
                overlapped = overlapped || ++running > 1;
                ran.push_back(i);
                ranOn = QThread::currentThread();
                --running;
            });
        gate.release();
    } // the end runs what was posted
    std::vector<int> expected(200);
    for (int i = 0; i < 200; ++i)
        expected[size_t(i)] = i;
    EXPECT_EQ(ran, expected);
    EXPECT_FALSE(overlapped);
    ASSERT_NE(ranOn, nullptr);
    EXPECT_NE(ranOn, QThread::currentThread());
}

TEST(WorkQueue, TasksFromSeveralThreadsKeepEachThreadsOrder)
{
    QMutex mutex;
    std::vector<std::vector<int>> seen(4);
    {
        WorkQueue queue(QStringLiteral("queue-test"));
        std::vector<std::thread> posters;
        posters.reserve(4);
        for (int t = 0; t < 4; ++t)
            posters.emplace_back([&, t] {
                for (int i = 0; i < 500; ++i)
                    queue.post([&, t, i] {
                        QMutexLocker lock(&mutex);
                        seen[size_t(t)].push_back(i);
                    });
            });
        for (std::thread &p : posters)
            p.join();
    }
    for (const std::vector<int> &one : seen) {
        ASSERT_EQ(one.size(), 500u);
        EXPECT_TRUE(std::is_sorted(one.begin(), one.end()));
    }
}

TEST(WorkQueue, NothingRunsAfterFinish)
{
    WorkQueue queue(QStringLiteral("queue-test"));
    bool ran = false;
    queue.finish();
    EXPECT_FALSE(queue.post([&ran] { ran = true; }));
    EXPECT_TRUE(queue.wait(QDeadlineTimer(5000)));
    EXPECT_FALSE(ran);
}

} // namespace
