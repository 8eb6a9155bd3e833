#pragma once

#include "core/StringList.h"
#include "db/Database.h"

// The suite's own connection, as the business suite holds it before it loads
// the module: an open handle of the session "Default" (logged on with the
// given parameters), and a database of the suite ("Suite_Base") adopting it
// for the suite's own statements.
class SuiteConnection {
public:
    explicit SuiteConnection(const StringList& logon);
    ~SuiteConnection();
    SuiteConnection(const SuiteConnection&) = delete;
    SuiteConnection& operator=(const SuiteConnection&) = delete;

    db::DbHandle Handle() const { return handle_; }

    // The session rows the module reads at DBSync: "*BDE*" and the parameter's
    // name, its value, its position.
    void WriteSessionRows(const StringList& params);

    // Makes the company the session's current one, as the suite does when its
    // user picks a company.
    void SelectCompany(double company);

private:
    db::DbHandle handle_ = nullptr;
    db::TDatabase database_;
};
