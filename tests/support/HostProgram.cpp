#include "HostProgram.h"

#include <QProcess>
#include <gtest/gtest.h>

ProgramOutcome RunProgram(const QString& program, const QStringList& args,
                          const QProcessEnvironment& env, const QByteArray& input) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted()) {
        ADD_FAILURE() << program.toStdString() << " did not start";
        return {};
    }
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        ADD_FAILURE() << program.toStdString() << " did not finish";
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
