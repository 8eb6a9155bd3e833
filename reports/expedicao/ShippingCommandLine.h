#pragma once

#include "ShippingPanelState.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The panel options of `expedicao report`: one option per control of the
// window's filter panel, read into a panel state and checked as the window's
// fields check what is typed into them. The host's command-line layer parses
// the arguments; this reads the values it found.

struct ShippingOption {
    const char* name;      // without the dashes
    const char* valueName; // null for a switch
    const char* help;
};

// The panel options, in the order the help lists them.
const std::vector<ShippingOption>& ShippingPanelOptions();
// What the help says about numbers and dates.
QString ShippingPanelOptionsNote();

struct ShippingCommandLine {
    bool companyGiven = false;
    ShippingPanelState state;
};

// An option's value: the text given, an empty text for a switch that is
// given, nothing for an option not given.
using ShippingOptionValue = std::function<std::optional<QString>(const QString& name)>;

// The panel the options describe; each filter option ticks its filter. Throws
// Exception with a message that names the option for a value refused: a code
// that is not a whole number in range (each of a list of product lines too), a
// text that is not a date or a range.
ShippingCommandLine ReadShippingPanel(const ShippingOptionValue& value);

struct PanelRefusal;
// What a refusal of the panel means on the command line, said after the
// window's own words: the options that count as a filter of the panel's
// print type for "choose one of the options", what else the production order
// 0 needs; empty for the others, whose words name the field.
QString ShippingPanelRefusalHint(const PanelRefusal& refusal, const ShippingPanelState& state);

// The largest code a panel option takes: ten digits, the widest code column
// of the suite's tables.
inline constexpr qint64 kMaxPanelCode = 9'999'999'999;

// A whole number as a command line gives it: decimal digits only (no sign, no
// blanks, no separators), from min to max. Nothing when it is not.
std::optional<qint64> ReadWholeNumber(const QString& text, qint64 min, qint64 max);
// The message for a value that is not: "--order: 'abc' is not a whole number
// from 0 to 9999999999".
QString WholeNumberRefusal(const QString& option, const QString& text, qint64 min, qint64 max);
