#pragma once

#include <QMetaType>
#include <QString>

namespace core {

class JobContext;

// How a job's run ended.
struct JobEnd {
    bool stopped = false; // Stop was asked for while it ran
    QString error;        // the text of an exception that left run(); empty when run() returned
};

// A piece of long work for the JobRunner. Everything it needs from the user-interface thread
// (requests, settings, language texts) is copied into it before it is posted.
class Job {
public:
    virtual ~Job() = default;

    // On the worker thread. Reads and writes only through context.database(); never touches a
    // widget, the data module or its memory tables.
    virtual void run(JobContext &context) = 0;
    // On the user-interface thread, once run() has returned: hands the result over. Not called
    // for a job that ends after the runner was shut down.
    virtual void finished(const JobEnd &end) { (void)end; }
};

} // namespace core

Q_DECLARE_METATYPE(core::JobEnd)
