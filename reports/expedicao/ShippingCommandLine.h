#pragma once

#include "ShippingPanelState.h"

#include <QString>
#include <QStringList>
#include <optional>

// The options of `expedicao report`, read into a panel state. Each filter option
// ticks its filter; dates are written dd/mm/yyyy, times hh:nn:ss.
struct ShippingCommandLine {
    QString database;
    QString odbc; // an ODBC data source instead of the database file
    QString user;
    bool sql = false;  // print the statement and its parameters
    bool rows = false; // run it and print the rows
    QString pdf;       // write the report the window would preview to this PDF file
    QString text;      // the same report's texts, as the text device writes them
    bool companyGiven = false;
    ShippingPanelState state;
};

// Reads the arguments (after the command name). On a usage error returns
// nothing and sets `error` to a message for the user.
std::optional<ShippingCommandLine> ParseShippingCommandLine(const QStringList& args,
                                                            QString& error);

QString ShippingCommandLineHelp();
