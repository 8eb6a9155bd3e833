#pragma once

#include <QStringList>

// Files removed when the process is interrupted (SIGINT, SIGTERM, SIGHUP)
// while the object lives; the signal then ends the process as it would have
// (exit status 128 + the signal's number in a shell). For a command writing a
// file that must not be left behind half-written:
//
//   const RemoveOnInterrupt guard({temporaryPath});
//   ... write temporaryPath, rename it into place ...
//
// A signal the process ignores (nohup, a background job) stays ignored. One
// guard at a time; the destructor restores the handlers found.
class RemoveOnInterrupt {
public:
    explicit RemoveOnInterrupt(const QStringList& paths);
    ~RemoveOnInterrupt();
    RemoveOnInterrupt(const RemoveOnInterrupt&) = delete;
    RemoveOnInterrupt& operator=(const RemoveOnInterrupt&) = delete;
};
